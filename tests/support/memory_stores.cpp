// The fakes keep what a real store promises the jobs (url_cache.h): a walk
// sees the committed entries as they were when it began, a commit replaces
// an entry of the same URL and takes the size from the file, and a local file
// never lies outside the store's folder whatever the URL says.
#include "support/memory_stores.h"

#include <filesystem>

#include "platform/file.h"
#include "platform/last_error.h"
#include "text/ascii.h"

namespace tavrolunde::testing {

namespace {

constexpr std::size_t kMaxStem = 40;
constexpr std::size_t kMaxExtension = 8;

// Plain ranges instead of std::isalnum: the result does not depend on the locale, and a negative
// char, as in UTF-8 text, is allowed and simply is no match.
constexpr bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Owns its copy of the entries and so needs no lock. The caller may remove or commit entries in
// the cache while it walks.
class SnapshotWalk : public platform::CacheWalk {
 public:
  explicit SnapshotWalk(std::vector<platform::CacheEntryInfo> entries)
      : entries_(std::move(entries)) {}
  platform::WalkStep Next(platform::CacheEntryInfo& entry) override {
    if (next_ >= entries_.size()) return platform::WalkStep::End;
    entry = entries_[next_++];
    return platform::WalkStep::Entry;
  }

 private:
  std::vector<platform::CacheEntryInfo> entries_;
  std::size_t next_ = 0;
};

// Only letters, digits, '-' and '_' of `text`, the others made '_', so that
// no name can leave the folder.
std::string SafePart(std::string_view text, std::size_t limit) {
  std::string safe;
  for (const char c : text.substr(0, limit)) safe += IsAlnum(c) || c == '-' ? c : '_';
  return safe;
}

// "<stem>[<number>].<extension>" from the URL's last path segment, as the
// real caches name their files; the extension given to Create wins.
std::string FileName(std::string_view url, std::string_view extension, int number) {
  std::string_view segment = url.substr(0, url.find_first_of("?#"));
  if (const std::size_t slash = segment.find_last_of("/\\:"); slash != std::string_view::npos) {
    segment = segment.substr(slash + 1);
  }
  std::string_view ownExtension;
  if (const std::size_t dot = segment.rfind('.'); dot != std::string_view::npos) {
    ownExtension = segment.substr(dot + 1);
    segment = segment.substr(0, dot);
  }
  while (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  // The segment is empty for a URL that ends with a slash, and also when its only dot comes first,
  // as in "/.htm".
  const std::string stem = segment.empty() ? "entry" : SafePart(segment, kMaxStem);
  // An extension that consisted only of dots is empty by now, so the URL's own one is used.
  const std::string suffix = SafePart(extension.empty() ? ownExtension : extension, kMaxExtension);
  return stem + "[" + std::to_string(number) + "]" + (suffix.empty() ? "" : "." + suffix);
}

}  // namespace

// Entries come in byte order of their URLs, the order of the map. Only the records are copied, not
// the files: a name in the walk may belong to a file that Remove has deleted since.
std::unique_ptr<platform::CacheWalk> MemoryUrlCache::Walk() {
  std::lock_guard lock(mutex_);
  std::vector<platform::CacheEntryInfo> entries;
  for (const auto& [url, entry] : entries_) entries.push_back(entry);
  return std::make_unique<SnapshotWalk>(std::move(entries));
}

// The URL must match byte for byte, letter case included. On a miss `entry` is left as it was and
// the last error is set for the caller to read.
platform::LookupResult MemoryUrlCache::Lookup(std::string_view url,
                                              platform::CacheEntryInfo& entry) {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(std::string(url));
  if (found == entries_.end()) {
    platform::SetLastError(platform::ErrorFileNotFound());
    return platform::LookupResult::Absent;
  }
  entry = found->second;
  return platform::LookupResult::Found;
}

bool MemoryUrlCache::Remove(std::string_view url) {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(std::string(url));
  if (found == entries_.end()) {
    platform::SetLastError(platform::ErrorFileNotFound());
    return false;
  }
  // The overload with an error code does not throw, so the entry is erased even if its file is
  // already gone.
  std::error_code ignored;
  if (!found->second.localFileName.empty()) std::filesystem::remove(found->second.localFileName, ignored);
  entries_.erase(found);
  return true;
}

// Only reserves a file; the URL stays unknown to Lookup and Walk until Commit. The expected size
// is not used. On failure `localFileName` keeps its old value, and the number is used up all the
// same.
bool MemoryUrlCache::Create(std::string_view url, uint64_t, std::string_view extension,
                            std::string& localFileName) {
  std::lock_guard lock(mutex_);
  // Numbers are never used twice, so a new file never takes a removed one's name.
  const std::string path = folder_ + FileName(url, extension, ++created_);
  if (!platform::CreateNewFile(path)) return false;
  localFileName = path;
  return true;
}

// The new entry is built completely before the map is touched, so a file whose size can't be read
// leaves an earlier entry of the URL in place.
bool MemoryUrlCache::Commit(const platform::CommitRequest& request) {
  std::lock_guard lock(mutex_);
  platform::CacheEntryInfo entry;
  entry.url = request.url;
  entry.localFileName = request.localFileName;
  if (!entry.localFileName.empty()) {
    const int64_t size = platform::FileSize(entry.localFileName);
    if (size < 0) return false;
    // The size is stored in two halves: 5 GiB is 0x140000000, so sizeLow is 0x40000000 and
    // sizeHigh is 1.
    entry.sizeLow = static_cast<uint32_t>(size);
    entry.sizeHigh = static_cast<uint32_t>(static_cast<uint64_t>(size) >> 32);
  }
  entry.entryType = request.entryType;
  entry.headers = request.headers;
  entry.lastModified = request.lastModified;
  entry.expires = request.expires;
  entry.fileExtension = request.extension;
  // For a new URL this inserts an empty entry, whose empty file name skips the removal below.
  auto& slot = entries_[entry.url];
  // The names are compared because a commit may name the file that the entry already has; removing
  // it would delete the content just committed. A commit without a file removes the old one.
  if (!slot.localFileName.empty() && slot.localFileName != entry.localFileName) {
    std::error_code ignored;
    std::filesystem::remove(slot.localFileName, ignored);
  }
  slot = std::move(entry);
  return true;
}

bool MemoryUrlHistory::AddUrl(std::string_view url, std::string_view title) {
  std::lock_guard lock(mutex_);
  pages_[std::string(url)] = title;
  return true;
}

std::vector<std::pair<std::string, std::string>> MemoryUrlHistory::Pages() const {
  std::lock_guard lock(mutex_);
  return {pages_.begin(), pages_.end()};
}

// The line break keeps the two parts apart: without it, "ab" with "c" and "a" with "bc" would
// share one key. Both parts are folded, the subkey as well as the name.
std::string MemoryRegistry::KeyOf(std::string_view subKey, std::string_view name) {
  std::string key = std::string(subKey) + '\n' + std::string(name);
  for (char& c : key) c = ascii::Lower(c);
  return key;
}

void MemoryRegistry::SaveText(std::string_view subKey, std::string_view name,
                              std::string_view text) {
  std::lock_guard lock(mutex_);
  // Replaces the whole value, so a number saved earlier under this name is gone, and LoadNumber
  // then finds nothing.
  values_[KeyOf(subKey, name)] = Value{std::string(text), std::nullopt};
}

void MemoryRegistry::SaveNumber(std::string_view subKey, std::string_view name, uint32_t number) {
  std::lock_guard lock(mutex_);
  values_[KeyOf(subKey, name)] = Value{std::nullopt, number};
}

std::optional<std::string> MemoryRegistry::LoadText(std::string_view subKey,
                                                    std::string_view name) {
  std::lock_guard lock(mutex_);
  const auto found = values_.find(KeyOf(subKey, name));
  // Empty in two cases: there is no such value, or it was saved as a number.
  return found == values_.end() ? std::nullopt : found->second.text;
}

std::optional<uint32_t> MemoryRegistry::LoadNumber(std::string_view subKey,
                                                   std::string_view name) {
  std::lock_guard lock(mutex_);
  const auto found = values_.find(KeyOf(subKey, name));
  return found == values_.end() ? std::nullopt : found->second.number;
}

}  // namespace tavrolunde::testing
