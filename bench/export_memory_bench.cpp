// Peak memory of an export against the size of the cache. The export holds one
// entry's bytes at a time, so its peak should follow the largest entry and not
// the number or total size of the entries.
//
// Two measures per run, both as growth over what was in use before it:
//   peak_heap  bytes live through operator new (the job's own blocks, texts
//              and records), counted by the replacement operators below;
//   peak_rss   the process's resident peak (VmHWM, reset through clear_refs
//              before each export), which also sees zlib, minizip and SQLite.
//              The C library keeps freed blocks resident and reuses them, so
//              this one means something only when large blocks are given back
//              at once: run with
//              GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "platform/window.h"
#include "support/silent_window.h"
#include "support/test_profile.h"
#include "transfer/jobs.h"

namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

// Blocks carry their size in front, so that every delete can count it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) noexcept {
  auto* base = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (base == nullptr) return nullptr;
  *reinterpret_cast<std::size_t*>(base) = size;
  const std::size_t live = liveBytes.fetch_add(size) + size;
  std::size_t peak = peakBytes.load();
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
  }
  return base + kHeader;
}

void Release(void* block) noexcept {
  if (block == nullptr) return;
  auto* base = static_cast<unsigned char*>(block) - kHeader;
  liveBytes.fetch_sub(*reinterpret_cast<std::size_t*>(base));
  std::free(base);
}

void* AllocateOrThrow(std::size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }

namespace {

using tavrolunde::JobKind;
using tavrolunde::testing::TestProfile;

constexpr std::size_t kSmallEntry = 4096;

std::string Noise(std::size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// Kilobytes of a "VmHWM:" or "VmRSS:" line of /proc/self/status.
int64_t StatusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + field.size());
  }
  return 0;
}

void ResetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A cache of `count` small entries and one of `largest` bytes, exported again
// and again to the same archive.
void BM_ExportPeakMemory(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const auto largest = static_cast<std::size_t>(state.range(1));
  TestProfile profile;
  for (std::size_t i = 0; i < count; ++i) {
    profile.AddEntry("http://bench/page" + std::to_string(i) + ".html",
                     Noise(kSmallEntry, static_cast<uint32_t>(i)));
  }
  profile.AddEntry("http://bench/largest.bin", Noise(largest, 7));
  std::filesystem::create_directories(profile.Folder() + "/out");
  const std::string target = profile.Folder() + "/out/cache.zip";
  tavrolunde::Session& session = profile.session();
  // Keeps nothing, so that only the job's own memory is measured (the tests'
  // recording window keeps every status text it is given); Yes overwrites.
  tavrolunde::testing::SilentWindow window(tavrolunde::platform::MessageAnswer::Yes);
  session.window = &window;

  std::size_t peakHeap = 0;
  int64_t peakResident = 0;
  for (auto _ : state) {
    std::filesystem::remove(target);
    const std::size_t heapBefore = liveBytes.load();
    peakBytes.store(heapBefore);
    ResetResidentPeak();
    const int64_t residentBefore = StatusKilobytes("VmRSS:");
    const uint64_t job = session.job.Begin();
    tavrolunde::transfer::RunExportBody(session, target);
    session.job.End(job);
    peakHeap = std::max(peakHeap, peakBytes.load() - heapBefore);
    peakResident = std::max(peakResident, StatusKilobytes("VmHWM:") - residentBefore);
  }
  state.counters["entries"] = static_cast<double>(count + 1);
  state.counters["cache_MiB"] =
      static_cast<double>(count * kSmallEntry + largest) / (1024.0 * 1024.0);
  state.counters["largest_MiB"] = static_cast<double>(largest) / (1024.0 * 1024.0);
  state.counters["peak_heap_MiB"] = static_cast<double>(peakHeap) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peakResident) / 1024.0;
}

BENCHMARK(BM_ExportPeakMemory)
    ->ArgNames({"entries", "largest"})
    ->Args({100, 1 << 20})
    ->Args({1000, 1 << 20})
    ->Args({10000, 1 << 20})
    ->Args({100, 16 << 20})
    ->Args({1000, 16 << 20})
    ->Args({10000, 16 << 20})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
