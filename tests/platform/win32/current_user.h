// Tests against the current Wine user's own services (WinINet's URL cache, the
// registry): they empty and fill that user's cache, so they run only where the
// test runner says that user is a throwaway one (scripts/wine_tests.sh makes a
// fresh prefix and sets TAVROLUNDE_DISPOSABLE_USER=1), and are skipped
// everywhere else, so that nobody's own prefix is touched by running the exe.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/url_cache.h"
#include "support/test_profile.h"

namespace tavrolunde::testing {

inline bool DisposableUser() {
  const char* flag = std::getenv("TAVROLUNDE_DISPOSABLE_USER");
  return flag && std::string(flag) == "1";
}

#define TAVROLUNDE_NEEDS_DISPOSABLE_USER()                                   \
  if (!::tavrolunde::testing::DisposableUser())                              \
  GTEST_SKIP() << "touches the current user's cache and settings: run it " \
                  "through scripts/wine_tests.sh"

// Removes every entry of every container (content, cookies, history).
inline void EmptyCache(platform::UrlCache& cache) {
  std::vector<std::string> urls;
  auto walk = cache.Walk();
  platform::CacheEntryInfo entry;
  while (walk->Next(entry) == platform::WalkStep::Entry) urls.push_back(entry.url);
  walk.reset();
  for (const std::string& url : urls) cache.Remove(url);
}

// The user's real stores, emptied of cache entries before the test.
class WinInetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TAVROLUNDE_NEEDS_DISPOSABLE_USER();
    EmptyCache(profile.cache());
    ASSERT_TRUE(profile.Entries().empty());
  }
  void TearDown() override {
    if (DisposableUser()) EmptyCache(profile.cache());
  }

  TestProfile profile{Stores::InFolder};
};

}  // namespace tavrolunde::testing
