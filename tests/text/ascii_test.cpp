#include "text/ascii.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tavrolunde::ascii {
namespace {

// Only A-Z fold: UTF-8 bytes and the neighbours of the letter ranges stay as they are.
TEST(Ascii, FoldsOnlyTheAsciiLetters) {
  EXPECT_TRUE(EqualsIgnoringCase("Index.HTM", "index.htm"));
  EXPECT_FALSE(EqualsIgnoringCase("\xC3\x84", "\xC3\xA4"));
  EXPECT_FALSE(EqualsIgnoringCase("@[", "`{"));
  EXPECT_EQ(Lowercased("A-Z \xC3\x84@[Yes"), "a-z \xC3\x84@[yes");
}

TEST(Ascii, EndsWithIgnoringCase) {
  EXPECT_TRUE(EndsWithIgnoringCase("German.LNG", ".lng"));
  EXPECT_TRUE(EndsWithIgnoringCase(".lng", ".LNG"));
  EXPECT_FALSE(EndsWithIgnoringCase("lng", ".lng"));
  EXPECT_FALSE(EndsWithIgnoringCase("German.lngx", ".lng"));
  EXPECT_TRUE(EndsWithIgnoringCase("anything", ""));
}

TEST(Ascii, CompareIgnoringCaseOrdersBytesAsUnsigned) {
  struct Case {
    std::string_view a, b;
    int sign;
  };
  const Case cases[] = {
      {"http://A.example/", "http://a.example/", 0},
      {"abc", "ABD", -1},
      {"ab", "abc", -1},
      {"abc", "AB", 1},
      {"", "", 0},
      {"z", "\xC3\xA4", -1},  // a UTF-8 lead byte sorts after every ASCII byte
      {"_", "a", -1},         // '_' lies between 'Z' and 'a': letters fold to lower case first
  };
  for (const Case& c : cases) {
    const int got = CompareIgnoringCase(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareIgnoringCase(c.b, c.a), -got) << c.b << " vs " << c.a;
  }
}

TEST(Ascii, FindIgnoringCase) {
  constexpr std::string_view kPage = "<HTML><Title>x</TITLE><title>";
  EXPECT_EQ(FindIgnoringCase(kPage, "<title>"), 6u);
  EXPECT_EQ(FindIgnoringCase(kPage, "<title>", 7), 22u);
  EXPECT_EQ(FindIgnoringCase(kPage, "</title>", 14), 14u);
  EXPECT_EQ(FindIgnoringCase(kPage, "<body>"), std::string_view::npos);
  EXPECT_EQ(FindIgnoringCase(kPage, "<title>", kPage.size() + 1), std::string_view::npos);
  EXPECT_EQ(FindIgnoringCase("ab", "abc"), std::string_view::npos);
}

}  // namespace
}  // namespace tavrolunde::ascii
