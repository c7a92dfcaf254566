// Cost of the site report on caches of 12,500 to 100,000 entries. The report
// must grow in proportion to the cache: each entry may cost one open and one
// read of at most 5000 bytes, and none when its extension rules it out.
//
// The cache is one profile grown from size to size in registration order; the
// listing alone runs on the first N entries of it.
// Entry mix per ten: five pages of 5200 bytes with a title, one index page, one
// picture by URL (never opened), one script (never opened), one page without
// title, one JPEG without extension (opened, read, not a page).
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>

#include "platform/file.h"
#include "report/page_scan.h"
#include "report/site_list_writer.h"
#include "report/site_list.h"
#include "report/site_report.h"
#include "support/test_profile.h"

namespace tavrolunde::report {
namespace {

using testing::TestProfile;

constexpr std::size_t kSites = 1000;

TestProfile& Profile() {
  static TestProfile profile;
  return profile;
}

std::size_t& EntriesAdded() {
  static std::size_t added = 0;
  return added;
}

std::string Host(std::size_t k) { return "http://site" + std::to_string(k % kSites) + ".example"; }

std::string PageBytes(std::size_t k, std::size_t size) {
  std::string bytes = "<html><head><title>Page " + std::to_string(k) + " of the benchmark</title></head><body>";
  bytes.resize(size, 'x');
  return bytes;
}

void AddEntry(TestProfile& profile, std::size_t k) {
  const std::string site = Host(k) + "/d" + std::to_string(k / kSites);
  switch (k % 10) {
    case 5:
      profile.AddEntry(site + "/pic" + std::to_string(k) + ".gif", "GIF89a" + std::string(800, '\1'));
      break;
    case 6:
      profile.AddEntry(site + "/script" + std::to_string(k) + ".js", std::string(300, ';'));
      break;
    case 7:
      profile.AddEntry(site + "/doc" + std::to_string(k) + ".php?id=" + std::to_string(k), "<!DOCTYPE html>" + std::string(3000, 'y'));
      break;
    case 8:
      profile.AddEntry(site + "/photo" + std::to_string(k), "\xFF\xD8\xFF\xE0" + std::string(2000, '\2'));
      break;
    case 9:
      profile.AddEntry(site + "/section" + std::to_string(k) + "/", PageBytes(k, 1500));
      break;
    default:
      profile.AddEntry(site + "/page" + std::to_string(k) + ".htm", PageBytes(k, 5200));
      break;
  }
}

TestProfile& ProfileWith(std::size_t entries) {
  TestProfile& profile = Profile();
  for (std::size_t& k = EntriesAdded(); k < entries; ++k) AddEntry(profile, k);
  return profile;
}

// Counters of the process's reads, from the kernel.
std::map<std::string, double> ReadCounters() {
  std::map<std::string, double> counters;
  std::ifstream io("/proc/self/io");
  std::string name;
  double value = 0;
  while (io >> name >> value) counters[name.substr(0, name.size() - 1)] = value;
  return counters;
}

void BM_WriteSiteReport(benchmark::State& state) {
  const auto entries = static_cast<std::size_t>(state.range(0));
  TestProfile& profile = ProfileWith(entries);
  Session& session = profile.session();
  for (auto _ : state) {
    WriteSiteReport(session);
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["seconds_per_entry"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The first `count` web entries of the cache, sorted: the same mix of entries
// at every size, whatever size the cache has grown to.
SiteList ListOf(TestProfile& profile, std::size_t count) {
  SiteList list;
  auto walk = profile.cache().Walk();
  platform::CacheEntryInfo entry;
  while (list.Count() < count && walk->Next(entry) == platform::WalkStep::Entry) {
    if (WebPrefixLength(entry.url) != 0) list.Append(entry.url, entry.localFileName);
  }
  SortSiteList(list);
  return list;
}

// The listing alone: the page scan of every entry and the lines written.
void BM_WriteSiteList(benchmark::State& state) {
  const auto entries = static_cast<std::size_t>(state.range(0));
  TestProfile& profile = ProfileWith(entries);
  SiteList list = ListOf(profile, entries);
  const JobOptions options;
  const std::string out = profile.Folder() + "/list.htm";
  const auto before = ReadCounters();
  for (auto _ : state) {
    platform::File file(out, platform::FileMode::CreateAlways);
    ScanPages(list);
    WriteSiteList(list, options, file);
  }
  const auto after = ReadCounters();
  const double listed = static_cast<double>(state.iterations()) * static_cast<double>(list.Count());
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(static_cast<int64_t>(listed));
  state.counters["seconds_per_entry"] =
      benchmark::Counter(static_cast<double>(list.Count()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["reads_per_entry"] = (after.at("syscr") - before.at("syscr")) / listed;
  state.counters["bytes_read_per_entry"] = (after.at("rchar") - before.at("rchar")) / listed;
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(12500)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_WriteSiteReport)->Apply(Sizes)->Complexity(benchmark::oN);
BENCHMARK(BM_WriteSiteList)->Apply(Sizes)->Complexity(benchmark::oN);
// One pass over the largest cache, for counting system calls from outside
// (strace -e trace=openat,read).
BENCHMARK(BM_WriteSiteList)->Name("BM_WriteSiteListOnce")->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrolunde::report

BENCHMARK_MAIN();
