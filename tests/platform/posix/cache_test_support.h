// Helpers of the URL cache tests: putting an entry the way the jobs do (Create,
// write the file, Commit), reading all entries, and checking that a path lies
// in one of the store's own folders.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/url_cache.h"
#include "support/test_profile.h"

namespace tavrolunde::testing {

inline bool PutEntry(platform::UrlCache& cache, std::string_view url, std::string_view bytes,
                     std::string* localFile = nullptr, std::string_view headers = "",
                     uint32_t type = platform::kNormalCacheEntry) {
  std::string local;
  if (!cache.Create(url, bytes.size(), "", local)) return false;
  WriteFileBytes(local, bytes);
  platform::CommitRequest request;
  request.url = url;
  request.localFileName = local;
  request.entryType = type;
  request.headers = headers;
  if (localFile) *localFile = local;
  return cache.Commit(request);
}

// Every committed entry by URL; `walkFailed` tells whether the walk broke off.
inline std::map<std::string, platform::CacheEntryInfo> AllEntries(platform::UrlCache& cache,
                                                                  bool* walkFailed = nullptr) {
  std::map<std::string, platform::CacheEntryInfo> entries;
  auto walk = cache.Walk();
  platform::CacheEntryInfo entry;
  platform::WalkStep step;
  while ((step = walk->Next(entry)) == platform::WalkStep::Entry) entries[entry.url] = entry;
  if (walkFailed) *walkFailed = step == platform::WalkStep::Failed;
  return entries;
}

// The path's parent folder is a folder directly below the store folder, by
// their real locations; the file itself is a plain file there.
inline bool InsideStore(const std::string& storeFolder, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path file(path);
  const fs::path parent = fs::canonical(file.parent_path(), error);
  if (error) return false;
  const fs::path store = fs::canonical(storeFolder, error);
  if (error || parent.parent_path() != store) return false;
  const std::string name = file.filename().string();
  return !name.empty() && name != "." && name != ".." &&
         fs::is_regular_file(fs::symlink_status(file, error));
}

}  // namespace tavrolunde::testing
