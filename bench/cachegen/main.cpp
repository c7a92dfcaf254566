// tavrolunde-cachegen SET PROFILE_DIR
// Fills the URL cache of the profile in PROFILE_DIR (the folder that
// --profile and TAVROLUNDE_PROFILE name) with one of the generated cache sets,
// or, for SET "past4gib", with three sparse entries of 1.5 GiB named .gz, so
// that an export stores them and its archive passes 4 GiB (bench/big_archive.sh).
// The profile's cache must be empty or missing, so that a set is never mixed
// into another cache. Prints the number of entries and bytes written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/cachegen/cache_sets.h"
#include "platform/last_error.h"
#include "platform/url_cache.h"

namespace {

using namespace tavrolunde;

bool CacheIsEmpty(platform::UrlCache& cache) {
  platform::CacheEntryInfo entry;
  return cache.Walk()->Next(entry) == platform::WalkStep::End;
}

bool Store(platform::UrlCache& cache, const bench::GeneratedEntry& entry) {
  std::string local;
  if (!cache.Create(entry.url, entry.bytes.size(), "", local)) return false;
  {
    std::ofstream out(local, std::ios::binary | std::ios::trunc);
    out.write(entry.bytes.data(), static_cast<std::streamsize>(entry.bytes.size()));
    if (!out.flush()) return false;
  }
  platform::CommitRequest request;
  request.url = entry.url;
  request.localFileName = local;
  request.expires = entry.expires;
  request.lastModified = entry.lastModified;
  request.entryType = entry.entryType;
  request.headers = entry.headers;
  return cache.Commit(request);
}

// Entries whose files are holes: made at once, stored by the export as they
// are (.gz), so the archive holds every byte.
constexpr uint64_t kSparseEntryBytes = uint64_t{3} << 29;
constexpr int kSparseEntries = 3;

bool StoreSparse(platform::UrlCache& cache, int n) {
  const std::string url = "http://big.example/part" + std::to_string(n) + ".gz";
  std::string local;
  if (!cache.Create(url, kSparseEntryBytes, "gz", local)) return false;
  std::error_code error;
  { std::ofstream touch(local, std::ios::binary | std::ios::app); }
  std::filesystem::resize_file(local, kSparseEntryBytes, error);
  if (error) return false;
  platform::CommitRequest request;
  request.url = url;
  request.localFileName = local;
  request.lastModified = FromTicks(0x01DB000000000000ull + static_cast<uint64_t>(n));
  request.entryType = platform::kNormalCacheEntry;
  request.headers = "HTTP/1.1 200 OK\r\nContent-Type: application/gzip\r\n\r\n";
  return cache.Commit(request);
}

}  // namespace

int main(int argc, char** argv) {
  const bool sparse = argc == 3 && std::string(argv[1]) == "past4gib";
  const bench::CacheSet* set = argc == 3 && !sparse ? bench::FindCacheSet(argv[1]) : nullptr;
  if (!set && !sparse) {
    std::fprintf(stderr, "usage: %s SET PROFILE_DIR   (SET: %s)\n", argv[0],
                 std::string(bench::CacheSetNames()).c_str());
    return 2;
  }
  auto cache = platform::OpenUrlCache(platform::Profile{argv[2]});
  if (!CacheIsEmpty(*cache)) {
    std::fprintf(stderr, "%s: the cache in %s is not empty\n", argv[0], argv[2]);
    return 1;
  }
  uint64_t entries = 0, bytes = 0;
  if (sparse) {
    for (int n = 1; n <= kSparseEntries; ++n) {
      if (!StoreSparse(*cache, n)) {
        std::fprintf(stderr, "%s: sparse entry %d failed\n", argv[0], n);
        return 1;
      }
    }
    std::printf("%d entries, %llu bytes\n", kSparseEntries,
                static_cast<unsigned long long>(kSparseEntryBytes * kSparseEntries));
    return 0;
  }
  cache->BeginGroup();
  const bool done = bench::GenerateCacheSet(*set, [&](const bench::GeneratedEntry& entry) {
    if (!Store(*cache, entry)) return false;
    ++entries;
    bytes += entry.bytes.size();
    return true;
  });
  cache->EndGroup();
  if (!done) {
    std::fprintf(stderr, "%s: writing entry %llu failed (error %lu)\n", argv[0],
                 static_cast<unsigned long long>(entries + 1),
                 static_cast<unsigned long>(platform::LastError()));
    return 1;
  }
  std::printf("%llu entries, %llu bytes\n", static_cast<unsigned long long>(entries),
              static_cast<unsigned long long>(bytes));
  return 0;
}
