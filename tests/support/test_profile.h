// A fresh profile in a temporary folder with a Session wired to it, a
// recording window and a fake system. Its stores are in-memory fakes behind
// the ports (so the test runs the same on every platform), or, for the tests
// that run the program on the profile, the platform's real stores kept in the
// folder. Removed with everything in it when the test ends.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/profile.h"
#include "session/session.h"
#include "support/fake_system.h"
#include "support/memory_stores.h"
#include "support/recording_window.h"
#include "support/scratch.h"

#ifndef _WIN32
#include "platform/posix/profile_paths.h"
#endif

namespace tavrolunde::testing {

enum class Stores { InMemory, InFolder };

class TestProfile {
 public:
  explicit TestProfile(Stores stores = Stores::InMemory);
  ~TestProfile();
  TestProfile(const TestProfile&) = delete;
  TestProfile& operator=(const TestProfile&) = delete;

  const std::string& Folder() const { return folder_.Path(); }  // no trailing separator
  platform::Profile Profile() const { return platform::Profile{folder_.Path()}; }
  // Where the cache keeps its files, ending with '/' (the in-memory one's).
  const std::string& CacheFolder() const { return cacheFolder_; }
#ifndef _WIN32
  platform::ProfilePaths Paths() const { return platform::PathsOf(Profile()); }
#endif
  Session& session() { return session_; }
  RecordingWindow& window() { return window_; }
  FakeSystem& system() { return system_; }
  platform::UrlCache& cache() { return *cache_; }
  // The in-memory history of a Stores::InMemory profile.
  MemoryUrlHistory& MemoryHistory() { return dynamic_cast<MemoryUrlHistory&>(*history_); }

  // Puts a committed entry into the cache: the bytes become its local file.
  // Returns the local file name.
  std::string AddEntry(std::string_view url, std::string_view bytes,
                       uint32_t type = platform::kNormalCacheEntry, std::string_view headers = "",
                       FileTime lastModified = {}, FileTime expires = {});

  // All committed entries, sorted by URL.
  std::vector<platform::CacheEntryInfo> Entries();

  // Files left in the session's temporary folder.
  std::vector<std::string> TempFiles() const;

 private:
  ScratchFolder folder_;
  std::string cacheFolder_;
  RecordingWindow window_;
  FakeSystem system_;
  std::unique_ptr<platform::UrlCache> cache_;
  std::unique_ptr<platform::UrlHistory> history_;
  std::unique_ptr<platform::Registry> registry_;
  Session session_;
};

// Whole contents of a file ("" when missing).
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);

}  // namespace tavrolunde::testing
