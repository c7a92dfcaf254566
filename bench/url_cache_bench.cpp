// Speed of the URL cache store where the jobs lean on it: a walk over a large
// cache (the export, the site report and the start-up size count each walk it
// whole) and a long run of Create + write + Commit (an import re-creates every
// entry). The store should never be what a job waits for.
//
// The walk is timed over 100,000 entries; they carry realistic header bytes
// but no files, which the walk never opens. The commits are timed in batches
// of 10,000 into a fresh store, each with a 2 KB file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/posix/stores.h"
#include "platform/url_cache.h"
#include "support/test_profile.h"

namespace {

using tavrolunde::platform::CacheEntryInfo;
using tavrolunde::platform::CommitRequest;
using tavrolunde::platform::OpenUrlCacheFolder;
using tavrolunde::platform::UrlCache;
using tavrolunde::platform::WalkStep;

constexpr int kWalkEntries = 100000;
constexpr int kCommits = 10000;

const std::string kHeaders =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 2048\r\n"
    "Cache-Control: max-age=86400\r\nETag: \"5d8c72a5edda8\"\r\nLast-Modified: Tue, 05 Mar "
    "2024 07:08:09 GMT\r\nServer: example\r\n\r\n";

std::string Url(int i) {
  return "http://site" + std::to_string(i % 500) + ".example/path/to/page" + std::to_string(i) +
         ".html?session=" + std::to_string(i * 7919);
}

// A scratch folder removed at the end of the program.
class Scratch {
 public:
  Scratch() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tavrolunde-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The 100,000-entry store, made once for every run of the walk.
UrlCache& LargeStore() {
  static Scratch scratch;
  static std::unique_ptr<UrlCache> cache = [] {
    auto store = OpenUrlCacheFolder(scratch.Path() + "/walk/");
    for (int i = 0; i < kWalkEntries; ++i) {
      CommitRequest request;
      const std::string url = Url(i);
      request.url = url;
      request.headers = kHeaders;
      request.lastModified = tavrolunde::FromTicks(133540000000000000ULL + i);
      if (!store->Commit(request)) std::fprintf(stderr, "setup commit %d failed\n", i);
    }
    return store;
  }();
  return *cache;
}

void BM_Walk100000Entries(benchmark::State& state) {
  UrlCache& cache = LargeStore();
  for (auto _ : state) {
    auto walk = cache.Walk();
    CacheEntryInfo entry;
    int64_t listed = 0;
    uint64_t bytes = 0;
    while (walk->Next(entry) == WalkStep::Entry) {
      ++listed;
      bytes += entry.headers.size();
    }
    if (listed != kWalkEntries) state.SkipWithError("the walk missed entries");
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kWalkEntries);
}
BENCHMARK(BM_Walk100000Entries)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Commit10000Entries(benchmark::State& state) {
  const std::string body(2048, 'b');
  Scratch scratch;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto cache = OpenUrlCacheFolder(scratch.Path() + "/commit" + std::to_string(run++) + "/");
    state.ResumeTiming();
    for (int i = 0; i < kCommits; ++i) {
      const std::string url = Url(i);
      std::string local;
      if (!cache->Create(url, body.size(), "", local)) {
        state.SkipWithError("Create failed");
        break;
      }
      tavrolunde::testing::WriteFileBytes(local, body);
      CommitRequest request;
      request.url = url;
      request.localFileName = local;
      request.headers = kHeaders;
      if (!cache->Commit(request)) {
        state.SkipWithError("Commit failed");
        break;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kCommits);
}
BENCHMARK(BM_Commit10000Entries)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
