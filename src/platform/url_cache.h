// The URL cache of the current user: the store that holds cached pages,
// pictures, scripts and cookies, each as one file plus its attributes.
//
// Promises the jobs rely on:
//  1. A walk lists committed entries only, each once, and is not disturbed by
//     commits or removals made while it runs.
//  2. Create picks a new, empty local file inside the store for the caller to
//     fill; nothing is listed until Commit.
//  3. Commit of a URL that exists replaces it; the old entry stays until the
//     new one is in place (an interrupted commit leaves the old or the new
//     entry, never an entry without its file).
//  4. An entry whose file vanished behind the store's back is reported as it
//     was committed; callers find out when they open the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/filetime.h"
#include "platform/profile.h"

namespace tavrolunde::platform {

// Entry types the jobs name.
inline constexpr uint32_t kNormalCacheEntry = 0x00000001;
inline constexpr uint32_t kSparseCacheEntry = 0x00010000;
inline constexpr uint32_t kCookieCacheEntry = 0x00100000;

struct CacheEntryInfo {
  std::string url;            // source URL, byte-exact
  std::string localFileName;  // absolute path; empty when the entry has no file
  uint32_t entryType = 0;
  uint32_t sizeLow = 0;  // size of the local file at commit time
  uint32_t sizeHigh = 0;
  std::string headers;  // exactly the committed header bytes, no terminator added
  FileTime lastModified;
  FileTime expires;
  // Kept by the store; the jobs ignore them.
  FileTime lastAccess;
  FileTime lastSync;
  uint32_t useCount = 0;
  uint32_t hitRate = 0;
  std::string fileExtension;
};

enum class WalkStep {
  Entry,   // the entry was filled
  End,     // no more entries (the normal end, also of an empty cache)
  Failed,  // the walk cannot go on; LastError() tells why
};

class CacheWalk {
 public:
  virtual ~CacheWalk() = default;
  virtual WalkStep Next(CacheEntryInfo& entry) = 0;
};

enum class LookupResult { Found, Absent, Failed };

struct CommitRequest {
  std::string_view url;
  std::string_view localFileName;  // a file that Create handed out
  FileTime expires;
  FileTime lastModified;
  uint32_t entryType = kNormalCacheEntry;
  std::string_view headers;    // stored verbatim, any size
  std::string_view extension;  // kept as the entry's file extension
  // Newer wins at the moment the row is written: the commit is dropped (its
  // file removed) when the URL's entry is by then as new or newer, which
  // another process may have committed since the caller looked it up.
  bool onlyIfNewer = false;
};

class UrlCache {
 public:
  virtual ~UrlCache() = default;

  // Starts a walk over all committed entries. Never null; a walk that cannot
  // start reports Failed at its first step.
  virtual std::unique_ptr<CacheWalk> Walk() = 0;

  // The committed entry of exactly this URL (byte-exact, case-sensitive),
  // whatever the size of its headers.
  virtual LookupResult Lookup(std::string_view url, CacheEntryInfo& entry) = 0;

  // Removes the entry and its file; false (LastError set) when absent.
  virtual bool Remove(std::string_view url) = 0;

  // Creates an empty new local file for the URL inside the store. The name
  // follows the URL's last path segment, made safe and unique. False with
  // LastError set when no file can be made.
  virtual bool Create(std::string_view url, uint64_t expectedSize, std::string_view extension,
                      std::string& localFileName) = 0;
  // Create, with the new file handed back open for writing where the store
  // makes it so (sparing a second opening); otherwise `file` stays closed and
  // the caller opens localFileName itself.
  virtual bool CreateAndOpen(std::string_view url, uint64_t expectedSize,
                             std::string_view extension, std::string& localFileName,
                             [[maybe_unused]] File& file) {
    return Create(url, expectedSize, extension, localFileName);
  }

  // Makes the file the URL's entry, replacing any entry of that URL. The size
  // is taken from the file. False with LastError set on failure, in which case
  // the URL's previous entry is unchanged.
  virtual bool Commit(const CommitRequest& request) = 0;

  // Between BeginGroup and EndGroup the store may gather commits into larger
  // transactions, so that a long run of them (an import) does not pay for a
  // disk flush each. A grouped commit is durable once its group is: a process
  // killed meanwhile loses at most the commits of the groups not yet
  // committed (the one gathering and the one ahead of it) and keeps every
  // entry it had before them; their files are never listed. Lookups through
  // this object find grouped commits at once; EndGroup returns once every
  // group is committed.
  virtual void BeginGroup() {}
  // Starts committing what is gathered so far without waiting for it.
  virtual void HandOverGroup() {}
  // Hands over what is gathered and waits until every group handed over has
  // committed; grouping goes on. Safe to call from another thread.
  virtual void CommitHandedOver() {}
  virtual void EndGroup() {}
};

// The URL cache of the profile (created on first use).
std::unique_ptr<UrlCache> OpenUrlCache(const Profile& profile);

}  // namespace tavrolunde::platform
