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
#include <optional>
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
  // Where the entry's data starts inside localFileName: 0 for stores that keep
  // one plain file per entry; a browser's cache file puts its key first. The
  // data is the size's bytes from there, whatever follows them in the file.
  uint64_t dataOffset = 0;
  // The CRC-32 the store keeps of the data, when it keeps one: a reader of the
  // whole data that finds another passes the entry over.
  std::optional<uint32_t> dataCrc32;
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

// The entry a Create is for, as the caller knows it before the data: stores
// that write headers and key ahead of the data need them then.
struct EntryRequest {
  std::string_view url;
  uint64_t expectedSize = 0;
  std::string_view extension;
  std::string_view headers;  // the headers the commit will carry
  uint32_t entryType = kNormalCacheEntry;
};

struct CommitRequest {
  std::string_view url;
  std::string_view localFileName;  // a file that Create handed out
  FileTime expires;
  FileTime lastModified;
  uint32_t entryType = kNormalCacheEntry;
  std::string_view headers;    // stored verbatim, any size
  std::string_view extension;  // kept as the entry's file extension
  // The CRC-32 of the file's data when the caller has it (a store that keeps
  // one then need not read the file again).
  std::optional<uint32_t> dataCrc32;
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
  // The committed entry that a Create for `request` would replace. Stores that
  // keep more than one entry per URL (a browser's partitioned cache) tell it
  // from the headers; the others look the URL up.
  virtual LookupResult LookupFor(const EntryRequest& request, CacheEntryInfo& entry) {
    return Lookup(request.url, entry);
  }
  // Whether the store keeps entries of this type at all; one that does not
  // (a browser's HTTP cache keeps no cookies) fails their Create.
  virtual bool KeepsEntryType([[maybe_unused]] uint32_t entryType) const { return true; }
  // Entries the most recent walk passed over because they failed the store's
  // own checks (damaged, or being written by another program).
  virtual uint32_t EntriesPassedOver() const { return 0; }

  // Removes the entry and its file; false (LastError set) when absent.
  virtual bool Remove(std::string_view url) = 0;

  // Creates an empty new local file for the URL inside the store. The name
  // follows the URL's last path segment, made safe and unique. False with
  // LastError set when no file can be made.
  virtual bool Create(std::string_view url, uint64_t expectedSize, std::string_view extension,
                      std::string& localFileName) = 0;
  // Create, with the new file handed back open for writing where the store
  // makes it so (sparing a second opening); otherwise `file` stays closed and
  // the caller opens localFileName itself. A store that writes ahead of the
  // data hands the file back open and positioned at the data's start; the
  // caller then only appends to it.
  virtual bool CreateAndOpen(const EntryRequest& request, std::string& localFileName,
                             [[maybe_unused]] File& file) {
    return Create(request.url, request.expectedSize, request.extension, localFileName);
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
