// The URL cache of the current user through WinINet. Entries come into a
// 4096-byte INTERNET_CACHE_ENTRY_INFOA buffer first; a call that reports
// ERROR_INSUFFICIENT_BUFFER is repeated once with the size it asked for, so
// entries with long headers are read whole. ERROR_NO_MORE_ITEMS ends a walk.
#include "platform/url_cache.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <vector>

namespace tavrolunde::platform {

namespace {

// Walks, looks up, creates, commits and removes entries of the WinINet cache, turning its C
// structures into strings and values the caller owns. Reads go through FetchEntry, which supplies
// an EntryBuffer and retries on a short one, and then through CopyEntry, since the texts an entry
// points to live inside that buffer. A walk holds a find handle and an end flag between steps; the
// cache object itself holds no state. Failures are told apart by the thread's last error, so it
// must be read before another system call can change it.
constexpr DWORD kEntryBuffer = 4096;

// An INTERNET_CACHE_ENTRY_INFOA with room for its texts behind it.
class EntryBuffer {
 public:
  EntryBuffer() : bytes_(kEntryBuffer) {}
  // The pointer is good only until Grow, which may move the bytes; ask for it again on each
  // attempt.
  INTERNET_CACHE_ENTRY_INFOA* Info() { return reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(bytes_.data()); }
  // Size for the next call, with dwStructSize set as the calls expect.
  DWORD* Size() {
    // Set afresh for each call, because the call overwrites it with the size it needs and Grow
    // then reads that.
    size_ = static_cast<DWORD>(bytes_.size());
    return &size_;
  }
  // After ERROR_INSUFFICIENT_BUFFER: room for what the call reported.
  void Grow() { bytes_.resize(std::max<std::size_t>(size_, bytes_.size() + 1)); }
  void Prepare() { Info()->dwStructSize = sizeof(INTERNET_CACHE_ENTRY_INFOA); }

 private:
  std::vector<BYTE> bytes_;
  DWORD size_ = 0;
};

std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

FileTime FromFiletime(const FILETIME& time) { return FileTime{time.dwLowDateTime, time.dwHighDateTime}; }
FILETIME ToFiletime(FileTime time) { return FILETIME{time.low, time.high}; }

// Makes deep copies, so the entry outlives the buffer `info` points into. Missing texts become
// empty strings.
void CopyEntry(const INTERNET_CACHE_ENTRY_INFOA& info, CacheEntryInfo& entry) {
  entry.url = Text(info.lpszSourceUrlName);
  entry.localFileName = Text(info.lpszLocalFileName);
  entry.entryType = info.CacheEntryType;
  entry.sizeLow = info.dwSizeLow;
  entry.sizeHigh = info.dwSizeHigh;
  // The headers are taken by their stated length, not up to a NUL.
  entry.headers = info.lpHeaderInfo && info.dwHeaderInfoSize > 0
                      ? std::string(info.lpHeaderInfo, info.dwHeaderInfoSize)
                      : std::string();
  entry.lastModified = FromFiletime(info.LastModifiedTime);
  entry.expires = FromFiletime(info.ExpireTime);
  entry.lastAccess = FromFiletime(info.LastAccessTime);
  entry.lastSync = FromFiletime(info.LastSyncTime);
  entry.useCount = info.dwUseCount;
  entry.hitRate = info.dwHitRate;
  entry.fileExtension = Text(info.lpszFileExtension);
}

// Calls `fetch` into the buffer, once more with the reported size when the
// buffer was too small.
template <typename Fetch>
bool FetchEntry(EntryBuffer& buffer, Fetch fetch) {
  // An entry of 10000 bytes fails at 4096, grows the buffer to 10000 and is read on the second
  // attempt. If that is still too small, the result is false.
  for (int attempt = 0; attempt < 2; ++attempt) {
    buffer.Prepare();
    if (fetch(buffer.Info(), buffer.Size())) return true;
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
    buffer.Grow();
  }
  return false;
}

class WinInetWalk : public CacheWalk {
 public:
  ~WinInetWalk() override {
    if (find_) ::FindCloseUrlCache(find_);
  }

  WalkStep Next(CacheEntryInfo& entry) override {
    // Once the end is seen, the system is not asked again.
    if (ended_) return WalkStep::End;
    EntryBuffer buffer;
    const bool got = FetchEntry(buffer, [this](INTERNET_CACHE_ENTRY_INFOA* info, DWORD* size) {
      // A first call that finds the buffer too small leaves `find_` null, so the retry starts the
      // search again instead of stepping past an entry.
      if (find_) return ::FindNextUrlCacheEntryA(find_, info, size) != 0;
      find_ = ::FindFirstUrlCacheEntryA(nullptr, info, size);
      return find_ != nullptr;
    });
    if (!got) {
      // `ended_` stays false here, so a later call asks the system again.
      if (::GetLastError() != ERROR_NO_MORE_ITEMS) return WalkStep::Failed;
      ended_ = true;
      return WalkStep::End;
    }
    CopyEntry(*buffer.Info(), entry);
    return WalkStep::Entry;
  }

 private:
  HANDLE find_ = nullptr;
  bool ended_ = false;
};

class WinInetCache : public UrlCache {
 public:
  std::unique_ptr<CacheWalk> Walk() override { return std::make_unique<WinInetWalk>(); }

  LookupResult Lookup(std::string_view url, CacheEntryInfo& entry) override {
    const std::string name(url);
    EntryBuffer buffer;
    const bool got = FetchEntry(buffer, [&](INTERNET_CACHE_ENTRY_INFOA* info, DWORD* size) {
      return ::GetUrlCacheEntryInfoA(name.c_str(), info, size) != 0;
    });
    if (!got) {
      const DWORD error = ::GetLastError();
      // Just this error means the entry is not there; others must not pass for absence.
      return error == ERROR_FILE_NOT_FOUND ? LookupResult::Absent : LookupResult::Failed;
    }
    CopyEntry(*buffer.Info(), entry);
    return LookupResult::Found;
  }

  bool Remove(std::string_view url) override {
    return ::DeleteUrlCacheEntryA(std::string(url).c_str()) != 0;
  }

  bool Create(std::string_view url, uint64_t expectedSize, std::string_view extension,
              std::string& localFileName) override {
    char file[MAX_PATH + 1] = {};
    const std::string dotless(extension);
    // Clamped because a plain cast would wrap: 4294967296 bytes would become 0.
    const DWORD size = expectedSize > MAXDWORD ? MAXDWORD : static_cast<DWORD>(expectedSize);
    if (!::CreateUrlCacheEntryA(std::string(url).c_str(), size,
                                dotless.empty() ? nullptr : dotless.c_str(), file, 0)) {
      return false;
    }
    localFileName = file;
    return true;
  }

  bool Commit(const CommitRequest& request) override {
    const std::string url(request.url), file(request.localFileName), extension(request.extension);
    // Not const, as the call takes the headers through a non-const pointer.
    std::string headers(request.headers);
    return ::CommitUrlCacheEntryA(
               url.c_str(), file.empty() ? nullptr : file.c_str(), ToFiletime(request.expires),
               ToFiletime(request.lastModified), request.entryType,
               headers.empty() ? nullptr : reinterpret_cast<BYTE*>(headers.data()),
               static_cast<DWORD>(headers.size()), extension.empty() ? nullptr : extension.c_str(),
               nullptr) != 0;
  }
};

}  // namespace

std::unique_ptr<UrlCache> OpenUrlCache(const Profile&) { return std::make_unique<WinInetCache>(); }

}  // namespace tavrolunde::platform
