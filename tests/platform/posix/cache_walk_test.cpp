// The jobs' one walk over the URL cache: entries come in walk order, a visitor
// can stop it, and a failed step is handled while the walk is still open, as
// closing a walk may overwrite the last error that the failure box names.
#include "platform/cache_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/last_error.h"

namespace tavrolunde::platform {
namespace {

constexpr ErrorCode kWalkError = 1234;
constexpr ErrorCode kCloseError = 5678;

// Lists `urls`, then ends or fails; closing it sets another error, as closing
// a system walk handle may.
class ScriptedWalk : public CacheWalk {
 public:
  ScriptedWalk(std::vector<std::string> urls, bool fails) : urls_(std::move(urls)), fails_(fails) {}
  ~ScriptedWalk() override { SetLastError(kCloseError); }

  WalkStep Next(CacheEntryInfo& entry) override {
    if (next_ < urls_.size()) {
      entry.url = urls_[next_++];
      return WalkStep::Entry;
    }
    if (!fails_) return WalkStep::End;
    SetLastError(kWalkError);
    return WalkStep::Failed;
  }

 private:
  std::vector<std::string> urls_;
  bool fails_;
  std::size_t next_ = 0;
};

class ScriptedCache : public UrlCache {
 public:
  ScriptedCache(std::vector<std::string> urls, bool fails) : urls_(std::move(urls)), fails_(fails) {}
  std::unique_ptr<CacheWalk> Walk() override { return std::make_unique<ScriptedWalk>(urls_, fails_); }
  LookupResult Lookup(std::string_view, CacheEntryInfo&) override { return LookupResult::Absent; }
  bool Remove(std::string_view) override { return false; }
  bool Create(std::string_view, uint64_t, std::string_view, std::string&) override { return false; }
  bool Commit(const CommitRequest&) override { return false; }

 private:
  std::vector<std::string> urls_;
  bool fails_;
};

struct Visit {
  std::vector<std::string> seen;
  std::vector<ErrorCode> failures;
};

TEST(CacheWalk, VisitsEveryEntryInWalkOrder) {
  ScriptedCache cache({"http://b/", "http://a/", "http://c/"}, false);
  Visit visit;
  const WalkEnd end = WalkCacheEntries(
      cache, [&](const CacheEntryInfo& entry) { visit.seen.push_back(entry.url); },
      [&] { visit.failures.push_back(LastError()); });
  EXPECT_EQ(end, WalkEnd::Complete);
  EXPECT_EQ(visit.seen, (std::vector<std::string>{"http://b/", "http://a/", "http://c/"}));
  EXPECT_TRUE(visit.failures.empty());
}

TEST(CacheWalk, StopsAtTheEntryTheVisitorStopsAt) {
  ScriptedCache cache({"http://a/", "http://b/", "http://c/"}, true);
  Visit visit;
  const WalkEnd end = WalkCacheEntries(
      cache,
      [&](const CacheEntryInfo& entry) {
        visit.seen.push_back(entry.url);
        return visit.seen.size() == 2 ? EntryVisit::Stop : EntryVisit::Continue;
      },
      [&] { visit.failures.push_back(LastError()); });
  EXPECT_EQ(end, WalkEnd::Stopped);
  EXPECT_EQ(visit.seen, (std::vector<std::string>{"http://a/", "http://b/"}));
  EXPECT_TRUE(visit.failures.empty());
}

TEST(CacheWalk, AFailedStepIsHandledOnceWithTheWalksOwnError) {
  ScriptedCache cache({"http://a/"}, true);
  Visit visit;
  const WalkEnd end = WalkCacheEntries(
      cache, [&](const CacheEntryInfo& entry) { visit.seen.push_back(entry.url); },
      [&] { visit.failures.push_back(LastError()); });
  EXPECT_EQ(end, WalkEnd::Failed);
  EXPECT_EQ(visit.seen, std::vector<std::string>{"http://a/"});
  EXPECT_EQ(visit.failures, std::vector<ErrorCode>{kWalkError});
}

}  // namespace
}  // namespace tavrolunde::platform
