// The URL-cache port over a browser's `Cache_Data` folder. Entries are the
// `<16 hex>_0` files (entry_file.h); a walk lists the folder once and reads
// each file's head and tail, and passes over (and counts) every file that
// fails a check, as one a running browser is writing does. An import writes
// key and head at Create, the body through the caller, the tail at Commit,
// under a temporary name that a rename replaces by the entry's own; file
// names come only from the key's hash, never from a URL or an archive.
#include "platform/chromium/chromium_cache.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include <zlib.h>

#include "platform/chromium/cache_index.h"
#include "platform/chromium/cache_key.h"
#include "platform/chromium/entry_file.h"
#include "platform/chromium/http_headers.h"
#include "platform/chromium/response_info.h"
#include "platform/last_error.h"

namespace tavrolunde::platform {

namespace {

using namespace chromium;

// Files this program makes in the folder; the browser ignores names that
// are not an entry's, and never lists them.
constexpr std::string_view kNewEntryPrefix = "tavrolunde-new-";
constexpr std::string_view kSideFilePrefix = "tavrolunde-";
constexpr std::size_t kCopyPiece = 64 * 1024;

bool IsEntryFileName(std::string_view name) {
  return name.size() == 18 && name.ends_with("_0") &&
         std::all_of(name.begin(), name.begin() + 16,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Folder names are UTF-8 bytes on every platform.
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string NameOf(const std::filesystem::directory_entry& entry) {
  const std::u8string name = entry.path().filename().u8string();
  return std::string(name.begin(), name.end());
}

int64_t NowMicroseconds() {
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return sinceEpoch.count() + static_cast<int64_t>(kUnixEpochTicks / 10);
}

std::optional<int64_t> MicrosecondsOf(FileTime time) {
  const uint64_t ticks = ToTicks(time);
  if (ticks == 0 || ticks / 10 > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<int64_t>(ticks / 10);
}

// The entry in `path`, checked whole but for the body's CRC, which stays
// with the entry for whoever reads the body.
bool ReadEntry(const std::string& path, CacheEntryInfo& entry, std::string& key) {
  const int64_t size = FileSize(path);
  File file(path, FileMode::ReadPlain);
  if (size < 0 || !file.IsOpen()) return false;
  EntryLayout layout;
  ResponseInfo info;
  if (ReadEntryLayout(file, static_cast<uint64_t>(size), layout) != EntryCheck::Ok ||
      DecodeResponseInfo(layout.responseInfo, info) != ResponseInfoCheck::Ok) {
    return false;
  }
  key = std::move(layout.key);
  entry = CacheEntryInfo{};
  entry.url = std::string(UrlOfKey(key));
  entry.localFileName = path;
  entry.dataOffset = layout.bodyOffset;
  entry.sizeLow = static_cast<uint32_t>(layout.bodySize);
  entry.sizeHigh = static_cast<uint32_t>(layout.bodySize >> 32);
  if (layout.bodyHasCrc) entry.dataCrc32 = layout.bodyCrc;
  entry.entryType = kNormalCacheEntry;
  entry.headers = HeaderTextOfBlock(info.rawHeaders, key);
  const EntryTimes times = TimesOfBlock(info.rawHeaders, info.responseTime);
  entry.lastModified = times.lastModified;
  entry.expires = times.expires;
  return true;
}

// The CRC-32 of the `size` bytes at `offset`, read in pieces.
bool Crc32OfSlice(const std::string& path, uint64_t offset, uint64_t size, uint32_t& crc) {
  File file(path, FileMode::ReadPlain);
  if (!file.IsOpen() || !file.Seek(offset)) return false;
  std::vector<char> piece(kCopyPiece);
  uLong value = crc32(0, nullptr, 0);
  while (size > 0) {
    std::size_t got = 0;
    const auto want = static_cast<std::size_t>(std::min<uint64_t>(size, piece.size()));
    if (!file.Read(piece.data(), want, got) || got == 0) return false;
    value = crc32(value, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(got));
    size -= got;
  }
  crc = static_cast<uint32_t>(value);
  return true;
}

class ChromiumCache;

class ChromiumWalk final : public CacheWalk {
 public:
  ChromiumWalk(std::vector<std::string> paths, std::atomic<uint32_t>& passedOver, bool failed)
      : paths_(std::move(paths)), passedOver_(passedOver), failed_(failed) {}

  WalkStep Next(CacheEntryInfo& entry) override {
    if (failed_) return WalkStep::Failed;
    std::string key;
    while (next_ < paths_.size()) {
      if (ReadEntry(paths_[next_++], entry, key)) return WalkStep::Entry;
      ++passedOver_;
    }
    return WalkStep::End;
  }

 private:
  std::vector<std::string> paths_;
  std::size_t next_ = 0;
  std::atomic<uint32_t>& passedOver_;
  bool failed_;
};

struct PendingEntry {
  std::string key;
  uint64_t bodyOffset = 0;
};

class ChromiumCache final : public UrlCache {
 public:
  explicit ChromiumCache(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
  }

  std::unique_ptr<CacheWalk> Walk() override;
  LookupResult Lookup(std::string_view url, CacheEntryInfo& entry) override {
    return LookupKey(TypedNavigationKey(url), entry);
  }
  LookupResult LookupFor(const EntryRequest& request, CacheEntryInfo& entry) override {
    return LookupKey(KeyFor(request), entry);
  }
  bool KeepsEntryType(uint32_t entryType) const override {
    return (entryType & kCookieCacheEntry) == 0;
  }
  uint32_t EntriesPassedOver() const override { return passedOver_; }
  bool Remove(std::string_view url) override;
  bool Create(std::string_view url, uint64_t expectedSize, std::string_view extension,
              std::string& localFileName) override;
  bool CreateAndOpen(const EntryRequest& request, std::string& localFileName, File& file) override;
  bool Commit(const CommitRequest& request) override;

 private:
  // The key an entry of the request is kept under: the one it carries from
  // the cache it came from when that key is sound and names its URL, else
  // the typed-navigation key of its URL.
  static std::string KeyFor(const EntryRequest& request);
  LookupResult LookupKey(const std::string& key, CacheEntryInfo& entry);
  bool PrepareForWriting();
  bool WriteTail(const std::string& path, const PendingEntry& pending, const CommitRequest& request);
  std::string EntryPath(std::string_view key, std::string_view stream) const {
    return folder_ + EntryHashName(key) + "_" + std::string(stream);
  }
  std::string SideFilePath(std::string_view url, std::string_view extension) const;

  std::string folder_;
  std::atomic<uint32_t> passedOver_{0};
  std::mutex mutex_;
  std::map<std::string, PendingEntry> pending_;
  bool prepared_ = false;
  uint64_t nextNumber_ = std::random_device{}();
};

std::unique_ptr<CacheWalk> ChromiumCache::Walk() {
  passedOver_ = 0;
  std::vector<std::string> paths;
  const IndexState index = CheckIndex(folder_);
  bool failed = index == IndexState::Unreadable;
  if (index == IndexState::Foreign) {
    SetLastError(ErrorNotSupported());
    failed = true;
  }
  std::error_code error;
  std::filesystem::directory_iterator names(PathOf(folder_), error);
  for (; !failed && !error && names != std::filesystem::directory_iterator(); names.increment(error)) {
    const std::string name = NameOf(*names);
    if (IsEntryFileName(name)) paths.push_back(folder_ + name);
  }
  // A folder that is not there is an empty cache; one that cannot be listed is not.
  if (error && error != std::errc::no_such_file_or_directory) {
    SetLastError(static_cast<ErrorCode>(error.value()));
    failed = true;
  }
  std::sort(paths.begin(), paths.end());
  return std::make_unique<ChromiumWalk>(std::move(paths), passedOver_, failed);
}

std::string ChromiumCache::KeyFor(const EntryRequest& request) {
  const std::optional<std::string> carried = FindHeader(request.headers, kCacheKeyHeader, '\n');
  if (carried && IsKeyOfUrl(*carried, request.url)) return *carried;
  return TypedNavigationKey(request.url);
}

LookupResult ChromiumCache::LookupKey(const std::string& key, CacheEntryInfo& entry) {
  if (key.empty()) return LookupResult::Absent;
  if (CheckIndex(folder_) == IndexState::Foreign) {
    SetLastError(ErrorNotSupported());
    return LookupResult::Failed;
  }
  const std::string path = EntryPath(key, "0");
  std::string keyRead;
  // A damaged entry, or another key of the same hash, is no entry of this key.
  if (!FileExists(path) || !ReadEntry(path, entry, keyRead) || keyRead != key) {
    SetLastError(ErrorFileNotFound());
    return LookupResult::Absent;
  }
  return LookupResult::Found;
}

std::string ChromiumCache::SideFilePath(std::string_view url, std::string_view extension) const {
  std::string path = folder_ + std::string(kSideFilePrefix) + EntryHashName(url);
  const bool safe = std::all_of(extension.begin(), extension.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
  if (!extension.empty() && safe && extension.size() <= 8) path.append(".").append(extension);
  return path;
}

bool ChromiumCache::Remove(std::string_view url) {
  const std::string key = TypedNavigationKey(url);
  bool removed = false;
  if (!key.empty()) {
    removed = DeleteFile(EntryPath(key, "0"));
    if (removed) {
      std::lock_guard lock(mutex_);
      ForgetEntryList(folder_);
      DeleteFile(EntryPath(key, "1"));
      DeleteFile(EntryPath(key, "s"));
    }
  }
  // A file beside the cache that a plain Create made (the site report).
  const std::string side = SideFilePath(url, "");
  std::error_code error;
  for (std::filesystem::directory_iterator names(PathOf(folder_), error);
       !error && names != std::filesystem::directory_iterator(); names.increment(error)) {
    const std::string path = folder_ + NameOf(*names);
    if (path == side || (path.starts_with(side + ".") && path.find('.', side.size() + 1) == std::string::npos)) {
      removed = DeleteFile(path) || removed;
    }
  }
  if (!removed) SetLastError(ErrorFileNotFound());
  return removed;
}

// A plain Create is for a file the caller writes whole (the site report): the
// browser cannot hold it as an entry, so it lies beside the cache, named after
// the URL's hash, and a commit leaves it there.
bool ChromiumCache::Create(std::string_view url, uint64_t, std::string_view extension,
                           std::string& localFileName) {
  if (!CreateDirectories(folder_)) return false;
  const std::string path = SideFilePath(url, extension);
  DeleteFile(path);
  if (!CreateNewFile(path)) return false;
  localFileName = path;
  return true;
}

bool ChromiumCache::PrepareForWriting() {
  if (prepared_) return true;
  switch (CheckIndex(folder_)) {
    case IndexState::Foreign:
      SetLastError(ErrorNotSupported());
      return false;
    case IndexState::Unreadable:
      return false;
    case IndexState::Absent:
      if (!CreateDirectories(folder_) || !WriteIndex(folder_)) return false;
      break;
    case IndexState::Usable:
      break;
  }
  // Once no list is left, the browser lists the folder at its next start.
  if (!ForgetEntryList(folder_)) return false;
  prepared_ = true;
  return true;
}

bool ChromiumCache::CreateAndOpen(const EntryRequest& request, std::string& localFileName,
                                  File& file) {
  if (!KeepsEntryType(request.entryType)) {
    SetLastError(ErrorNotSupported());
    return false;
  }
  const std::string key = KeyFor(request);
  if (key.empty() || key.size() > kMaxKeyLength) {
    SetLastError(ErrorNotSupported());
    return false;
  }
  std::lock_guard lock(mutex_);
  if (!PrepareForWriting()) return false;
  std::string path;
  for (;;) {
    path = folder_ + std::string(kNewEntryPrefix) + std::to_string(nextNumber_++);
    file = File(path, FileMode::CreateNew);
    if (file.IsOpen()) break;
    if (LastError() != ErrorFileExists()) return false;
  }
  const std::string head = EntryHead(key);
  if (!file.Write(head.data(), head.size())) {
    const ErrorCode code = LastError();
    file = File();
    DeleteFile(path);
    SetLastError(code);
    return false;
  }
  pending_[path] = PendingEntry{key, head.size()};
  localFileName = path;
  return true;
}

bool ChromiumCache::WriteTail(const std::string& path, const PendingEntry& pending,
                              const CommitRequest& request) {
  const int64_t fileSize = FileSize(path);
  if (fileSize < 0 || static_cast<uint64_t>(fileSize) < pending.bodyOffset) return false;
  const uint64_t bodySize = static_cast<uint64_t>(fileSize) - pending.bodyOffset;
  uint32_t crc = 0;
  if (request.dataCrc32) {
    crc = *request.dataCrc32;
  } else if (!Crc32OfSlice(path, pending.bodyOffset, bodySize, crc)) {
    return false;
  }
  ResponseInfo info;
  info.requestTime = info.responseTime = NowMicroseconds();
  ImportTimes times;
  times.now = info.responseTime;
  times.expires = MicrosecondsOf(request.expires);
  times.lastModified = MicrosecondsOf(request.lastModified);
  info.rawHeaders = BlockForImport(request.headers, bodySize, times);
  const std::string tail = EntryTail(crc, EncodeResponseInfo(info), pending.key);
  File file(path, FileMode::WriteExisting);
  return file.IsOpen() && file.Seek(static_cast<uint64_t>(fileSize)) &&
         file.Write(tail.data(), tail.size()) && file.Close();
}

bool ChromiumCache::Commit(const CommitRequest& request) {
  const std::string path(request.localFileName);
  std::lock_guard lock(mutex_);
  const auto pending = pending_.find(path);
  if (pending == pending_.end()) {
    // A side file stays as the caller wrote it; anything else is no file of ours.
    if (path.starts_with(folder_ + std::string(kSideFilePrefix)) && FileExists(path)) return true;
    SetLastError(ErrorFileNotFound());
    return false;
  }
  const PendingEntry entry = pending->second;
  pending_.erase(pending);
  if (!WriteTail(path, entry, request) || !RenameFile(path, EntryPath(entry.key, "0"))) return false;
  // Streams of an entry this one replaces belong to the old body.
  DeleteFile(EntryPath(entry.key, "1"));
  DeleteFile(EntryPath(entry.key, "s"));
  return true;
}

}  // namespace

std::unique_ptr<UrlCache> OpenChromiumCache(const std::string& folder) {
  return std::make_unique<ChromiumCache>(folder);
}

}  // namespace tavrolunde::platform
