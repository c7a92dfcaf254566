// The URL rules of the site list. The byte rule of PrefixMatches folds more
// than letters (bit 0x20 makes 0x1A equal ':'), while the sort's comparison
// folds only 'A'-'Z'.
#include <gtest/gtest.h>

#include <string>

#include "report/site_list.h"

namespace tavrolunde::report {
namespace {

// The prefix column is folded as well as the text: "GIF" matches "gif89a". A byte that already has
// bit 0x20, such as '<' (0x3C), is unchanged by the fold, while ';' (0x3B) still differs from ':'
// (0x3A) in bit 0, so the last row fails.
TEST(PrefixMatchesTest, FoldsBit0x20OfEveryByte) {
  struct Case {
    std::string text;
    std::string prefix;
    // Number of bytes compared. With 0 there is nothing to compare, so "anything" matches "other".
    std::size_t length;
    bool expected;
  };
  const Case cases[] = {
      {"http://a/", "http://", 7, true},
      {"HTTP://a/", "http://", 7, true},
      {"HtTpS://a/", "https://", 8, true},
      {"http\x1A//a/", "http://", 7, true},  // 0x1A | 0x20 == ':'
      {"http:/", "http://", 7, false},        // text too short
      {"ftp://a/", "http://", 7, false},
      {"<TITLE>x", "<title>", 7, true},
      {"gif89a", "GIF", 3, true},
      {"anything", "other", 0, true},
      {"http;//", "http://", 7, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrefixMatches(c.text, c.prefix, c.length), c.expected) << c.text << " / " << c.prefix;
  }
}

// Each row is checked in both directions, so a row also proves that swapping the arguments flips
// the sign. Read as signed bytes, 0xE4 would be -28 and sort below 0x7F; unsigned it is 228 and
// sorts above 127.
TEST(CompareFoldedTest, FoldsOnlyAsciiLettersAndComparesUnsigned) {
  struct Case {
    std::string a;
    std::string b;
    int sign;
  };
  const Case cases[] = {
      {"http://A.com/X", "http://a.com/x", 0},
      {"abc", "abd", -1},
      {"ab", "abc", -1},
      {"abc", "ab", 1},
      {"", "", 0},
      {"[", "a", -1},          // '[' (0x5B) is not folded, and sorts below 'a'
      {"Z", "[", 1},           // 'Z' folds to 'z' (0x7A) above '['
      {"a\xE4", "a\x7F", 1},   // bytes compare unsigned
      {"\xC4", "\xE4", -1},    // no folding outside ASCII
  };
  for (const Case& c : cases) {
    const int result = CompareFolded(c.a, c.b);
    // Reduces the result to -1, 0 or 1, so the test depends on its sign and not on its size.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    const int reverse = CompareFolded(c.b, c.a);
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " vs " << c.a;
  }
}

TEST(SiteOfUrlTest, SchemePrefixAndEverythingUpToTheNextSlash) {
  struct Case {
    std::string url;
    std::string site;
    std::size_t hostStart;
    std::string host;
  };
  const Case cases[] = {
      {"http://www.example.com/a/b.htm", "http://www.example.com", 7, "www.example.com"},
      {"https://www.example.com/", "https://www.example.com", 8, "www.example.com"},
      {"gopher://gopher.example.org/1/x", "gopher://gopher.example.org", 9, "gopher.example.org"},
      {"http://bare.example.com", "http://bare.example.com", 7, "bare.example.com"},
      {"http://host.example:8080/p", "http://host.example:8080", 7, "host.example:8080"},
      {"HTTP://Upper.Example.COM/x", "HTTP://Upper.Example.COM", 7, "Upper.Example.COM"},
      {"http:///path", "http://", 7, ""},
      {"http://user@host?q=1/x", "http://user@host?q=1", 7, "user@host?q=1"},
  };
  for (const Case& c : cases) {
    const Site site = SiteOfUrl(c.url);
    EXPECT_EQ(site.text, c.site) << c.url;
    EXPECT_EQ(site.hostStart, c.hostStart) << c.url;
    EXPECT_EQ(site.Host(), c.host) << c.url;
  }
}

TEST(SiteOfUrlTest, SameHostBySchemeGivesTwoSitesAndCaseDoesNotSplitASite) {
  // The scheme is part of the text: "http:" and "https" already differ at index 4.
  EXPECT_NE(CompareFolded(SiteOfUrl("http://h.example/a").text, SiteOfUrl("https://h.example/a").text), 0);
  EXPECT_EQ(CompareFolded(SiteOfUrl("HTTP://H.EXAMPLE/a").text, SiteOfUrl("http://h.example/b").text), 0);
}

TEST(SiteOfUrlTest, OverlongSiteIsCutToItsSize) {
  // The uncut site would be 7 + 800 = 807 bytes, so kMaxSiteText must not exceed 807 for the size
  // check below to hold.
  const std::string host(800, 'h');
  const Site site = SiteOfUrl("http://" + host + "/page");
  EXPECT_EQ(site.text.size(), kMaxSiteText);
  EXPECT_EQ(site.text, ("http://" + host).substr(0, kMaxSiteText));
  // The scheme's 7 bytes count towards the limit, so the cut shortens the end of the host.
  EXPECT_EQ(site.Host().size(), kMaxSiteText - 7);
}

// The slash before "index.htm" is part of the match, which rules out "myindex.htm". "Index.HTML"
// passes because "/index.htm" is the beginning of "/index.html".
TEST(IsIndexUrlTest, IndexHtmAnywhereOrTrailingSlash) {
  struct Case {
    std::string url;
    bool expected;
  };
  const Case cases[] = {
      {"http://a.example/", true},
      {"http://a.example/dir/", true},
      {"http://a.example/Index.HTML", true},
      {"http://a.example/INDEX.HTM", true},
      {"http://a.example/x?next=/index.htm", true},
      {"http://a.example/page.htm", false},
      {"http://a.example/indexes.htm", false},
      {"http://a.example/myindex.htm", false},
      {"http://a.example", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsIndexUrl(c.url), c.expected) << c.url;
}

// The length includes the "//", so it is also where the host starts; 0 means that the URL has none
// of the three prefixes.
TEST(WebPrefixLengthTest, OnlyTheThreeWebSchemes) {
  EXPECT_EQ(WebPrefixLength("http://a/"), 7u);
  EXPECT_EQ(WebPrefixLength("HTTPS://a/"), 8u);
  EXPECT_EQ(WebPrefixLength("Gopher://a/"), 9u);
  EXPECT_EQ(WebPrefixLength("Cookie:user@a.example/"), 0u);
  EXPECT_EQ(WebPrefixLength("ftp://a.example/file"), 0u);
  EXPECT_EQ(WebPrefixLength("file:///tmp/x"), 0u);
  EXPECT_EQ(WebPrefixLength("http:"), 0u);
}

}  // namespace
}  // namespace tavrolunde::report
