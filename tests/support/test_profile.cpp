/*
 * Builds the surroundings a Session needs: a scratch folder, three stores chosen by the Stores
 * argument, and plain pointers to them, the window and the system. AddEntry fills the cache in the
 * order create, write, commit; Entries and TempFiles read back what a test left. The byte helpers
 * use binary mode, so no line ending is translated.
 */
#include "support/test_profile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tavrolunde::testing {

namespace fs = std::filesystem;

TestProfile::TestProfile(Stores stores) {
  // TempFiles lists this folder, and directory_iterator throws when it is missing.
  fs::create_directories(folder_ / "tmp");
  if (stores == Stores::InMemory) {
    cacheFolder_ = folder_ / "urlcache/";
    fs::create_directories(cacheFolder_);
    cache_ = std::make_unique<MemoryUrlCache>(cacheFolder_);
    history_ = std::make_unique<MemoryUrlHistory>();
    registry_ = std::make_unique<MemoryRegistry>();
  } else {
#ifndef _WIN32
    // Set only off Windows; there, CacheFolder() stays empty for in-folder stores.
    cacheFolder_ = Paths().cacheFolder;
#endif
    cache_ = platform::OpenUrlCache(Profile());
    history_ = platform::OpenUrlHistory(Profile());
    registry_ = platform::OpenRegistry(Profile());
  }
  // The session gets borrowed pointers, valid only while this profile lives.
  session_.window = &window_;
  session_.cache = cache_.get();
  session_.history = history_.get();
  session_.registry = registry_.get();
  session_.system = &system_;
  session_.tempDirectory = folder_ / "tmp/";
  session_.languageFolder = std::string(TAVROLUNDE_BINARY_DIR) + "/";
}

TestProfile::~TestProfile() {
  // Stores close before folder_ removes the tree: Windows can refuse to delete open files, and
  // ScratchFolder ignores that error.
  cache_.reset();
  history_.reset();
  registry_.reset();
}

std::string TestProfile::AddEntry(std::string_view url, std::string_view bytes, uint32_t type,
                                  std::string_view headers, FileTime lastModified,
                                  FileTime expires) {
  std::string local;
  // Create picks the local file name, which the write and the commit below both use.
  if (!cache_->Create(url, bytes.size(), "", local)) throw std::runtime_error("Create failed");
  WriteFileBytes(local, bytes);
  platform::CommitRequest request;
  request.url = url;
  request.localFileName = local;
  request.expires = expires;
  request.lastModified = lastModified;
  request.entryType = type;
  request.headers = headers;
  if (!cache_->Commit(request)) throw std::runtime_error("Commit failed");
  return local;
}

std::vector<platform::CacheEntryInfo> TestProfile::Entries() {
  std::vector<platform::CacheEntryInfo> entries;
  auto walk = cache_->Walk();
  platform::CacheEntryInfo entry;
  while (walk->Next(entry) == platform::WalkStep::Entry) entries.push_back(entry);
  // Sorting frees tests from the order in which the cache walks.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.url < b.url; });
  return entries;
}

std::vector<std::string> TestProfile::TempFiles() const {
  std::vector<std::string> names;
  // Not recursive, and in unspecified order.
  for (const auto& item : fs::directory_iterator(folder_ / "tmp")) {
    names.push_back(item.path().filename().string());
  }
  return names;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A stream that failed to open is at its end at once, which gives the empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  // Replaces old contents; empty bytes still create the file.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tavrolunde::testing
