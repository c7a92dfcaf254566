// Order of the site list. URLs that differ only in letter case compare equal,
// so their order comes from the quicksort's partition rule, not from their
// order in the cache: the expected orders below were worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "report/site_list.h"

namespace tavrolunde::report {
namespace {

SiteList ListOf(const std::vector<std::string>& urls) {
  SiteList list;
  for (const std::string& url : urls) list.Append(url, "/cache/" + url.substr(url.size() - 1));
  return list;
}

std::vector<std::string> UrlsOf(const SiteList& list) {
  std::vector<std::string> urls;
  for (std::size_t k = 0; k < list.Count(); ++k) urls.push_back(list[k].url);
  return urls;
}

// The rule written as it reads: recursion into the lower part, a loop over the
// upper, the pivot key copied once per partition.
void ReferenceSort(std::vector<std::string>& urls, std::ptrdiff_t lo, std::ptrdiff_t hi) {
  for (;;) {
    const std::string pivot = urls[static_cast<std::size_t>((lo + hi) / 2)];
    std::ptrdiff_t i = lo, j = hi;
    do {
      while (CompareFolded(urls[static_cast<std::size_t>(i)], pivot) < 0) ++i;
      while (CompareFolded(urls[static_cast<std::size_t>(j)], pivot) > 0) --j;
      if (i > j) break;
      std::swap(urls[static_cast<std::size_t>(i)], urls[static_cast<std::size_t>(j)]);
      ++i;
      --j;
    } while (i <= j);
    if (lo < j) ReferenceSort(urls, lo, j);
    if (i >= hi) return;
    lo = i;
  }
}

TEST(SortSiteListTest, CaseVariantsFollowThePartitionRule) {
  struct Case {
    std::vector<std::string> input;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // Three equal keys: the first swap exchanges the ends, so they reverse.
      {{"http://s.example/p1", "http://S.example/p1", "http://s.EXAMPLE/p1"},
       {"http://s.EXAMPLE/p1", "http://S.example/p1", "http://s.example/p1"}},
      // Pivot "a" (index 1): B and A swap, then 2..3 with pivot "b" swaps B, b.
      // A stable sort would give a, A, B, b.
      {{"http://s.example/B", "http://s.example/a", "http://s.example/b", "http://s.example/A"},
       {"http://s.example/A", "http://s.example/a", "http://s.example/B", "http://s.example/b"}},
      // Pivot "X" (index 2): [y X X x z] -> swap 0,3 -> [x X X y z], then 1,2
      // swap equal texts, i=2 j=1; lower 0..1 with pivot "x" swaps its two ends
      // -> [X x X y z]; upper 2..4 with pivot "y" changes nothing.
      {{"http://s.example/y", "http://s.example/X", "http://s.example/X", "http://s.example/x",
        "http://s.example/z"},
       {"http://s.example/X", "http://s.example/x", "http://s.example/X", "http://s.example/y",
        "http://s.example/z"}},
      // Pivot "c" (index 1) is swapped to index 3 at once; the scans go on
      // against "c", not against "Ab" that now stands at index 1. Then 0..2 with
      // pivot "Ab" swaps its ends. Re-reading the pivot slot would give
      // Ab, ab, aB, c; a stable sort ab, aB, Ab, c.
      {{"http://s.example/ab", "http://s.example/c", "http://s.example/aB", "http://s.example/Ab"},
       {"http://s.example/aB", "http://s.example/Ab", "http://s.example/ab", "http://s.example/c"}},
  };
  for (const Case& c : cases) {
    SiteList list = ListOf(c.input);
    SortSiteList(list);
    EXPECT_EQ(UrlsOf(list), c.expected);
  }
}

TEST(SortSiteListTest, EntriesKeepTheirLocalFiles) {
  SiteList list;
  list.Append("http://b.example/", "/cache/b");
  list.Append("http://a.example/", "/cache/a");
  SortSiteList(list);
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list[0].url, "http://a.example/");
  EXPECT_EQ(list[0].localFileName, "/cache/a");
  EXPECT_EQ(list[1].localFileName, "/cache/b");
}

// Random lists over a tiny alphabet with letter-case variants give many equal
// keys; the sort must put them exactly where the rule as written puts them.
TEST(SortSiteListTest, MatchesTheRuleAsWrittenOnManyLists) {
  std::mt19937 random(20261213);
  const std::string alphabet = "aAbB/.";
  for (int round = 0; round < 400; ++round) {
    const std::size_t count = 1 + random() % 60;
    std::vector<std::string> urls;
    for (std::size_t k = 0; k < count; ++k) {
      std::string url = "http://s.example/";
      const std::size_t length = random() % 4;
      for (std::size_t c = 0; c < length; ++c) url += alphabet[random() % alphabet.size()];
      urls.push_back(url);
    }
    SiteList list = ListOf(urls);
    SortSiteList(list);
    std::vector<std::string> expected = urls;
    ReferenceSort(expected, 0, static_cast<std::ptrdiff_t>(expected.size()) - 1);
    ASSERT_EQ(UrlsOf(list), expected) << "round " << round;
    EXPECT_TRUE(std::is_sorted(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
      return CompareFolded(a, b) < 0;
    }));
  }
}

TEST(SortSiteListTest, UrlsOfOneSiteLieTogetherExceptTheBareSite) {
  SiteList list = ListOf({"http://a.example/x", "http://a.example-b/y", "http://a.example",
                          "http://A.EXAMPLE/z", "http://a.example-b/a"});
  SortSiteList(list);
  EXPECT_EQ(UrlsOf(list), (std::vector<std::string>{"http://a.example", "http://a.example-b/a",
                                                    "http://a.example-b/y", "http://a.example/x",
                                                    "http://A.EXAMPLE/z"}));
}

TEST(SortSiteListTest, EmptyAndSingleLists) {
  SiteList empty;
  SortSiteList(empty);
  EXPECT_TRUE(empty.Empty());
  SiteList one = ListOf({"http://one.example/"});
  SortSiteList(one);
  EXPECT_EQ(UrlsOf(one), (std::vector<std::string>{"http://one.example/"}));
}

}  // namespace
}  // namespace tavrolunde::report
