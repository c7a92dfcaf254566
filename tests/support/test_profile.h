// A fresh profile in a temporary folder with a Session wired to it: the real
// URL cache store, history and settings of that folder, a recording window and
// a fake system. Removed with everything in it when the test ends.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "session/session.h"
#include "platform/paths.h"
#include "support/fake_system.h"
#include "support/recording_window.h"

namespace tavrolunde::testing {

class TestProfile {
 public:
  TestProfile();
  ~TestProfile();
  TestProfile(const TestProfile&) = delete;
  TestProfile& operator=(const TestProfile&) = delete;

  const std::string& Folder() const { return folder_; }  // no trailing separator
  const platform::ProfilePaths& Paths() const { return paths_; }
  Session& session() { return session_; }
  RecordingWindow& window() { return window_; }
  FakeSystem& system() { return system_; }
  platform::UrlCache& cache() { return *cache_; }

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
  std::string folder_;
  platform::ProfilePaths paths_;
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
