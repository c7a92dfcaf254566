// Texts from the cache go into the report escaped and within their sizes. An
// over-long line is shortened inside its texts, never in the markup and never
// in the middle of a character reference.
#include <gtest/gtest.h>

#include <string>

#include "report/report_html.h"

namespace tavrolunde::report {
namespace {

TEST(EscapeHtmlTest, MarkupCharactersAndLoneAmpersands) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"<script>alert(\"x\")</script>", "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"},
      {"Fish &amp; Chips & 'more'", "Fish &amp; Chips &amp; 'more'"},
      {"AT&T &#228; &#xE4; &auml; &#; &x; & ;", "AT&amp;T &#228; &#xE4; &auml; &amp;#; &x; &amp; ;"},
      {"?a=1&b=2", "?a=1&amp;b=2"},
      {"ends in &", "ends in &amp;"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeHtml(c.text), c.escaped) << c.text;
}

// A text cut to its size or its share of the line loses whole characters only.
TEST(FormatLineTest, CutsFallBetweenUtf8Characters) {
  EXPECT_EQ(FormatLine("[%s]", {{"ab\xC3\xBC\xC3\x9F", 3}}), "[ab]");
  EXPECT_EQ(FormatLine("[%s]", {{"ab\xC3\xBC\xC3\x9F", 4}}), "[ab\xC3\xBC]");
  EXPECT_EQ(FormatLine("[%s]", {{"\xE2\x98\x83\xE2\x98\x83", 5}}), "[\xE2\x98\x83]");
}

TEST(FormatLineTest, FillsTheTemplateInOrder) {
  EXPECT_EQ(FormatLine(kPageLine, {{"http://a/\"x", kMaxUrlText}, {"http://a/\"x", kMaxUrlText},
                                   {"<b>T</b>", kMaxTitleText}}),
            "<dd><a href=\"http://a/&quot;x\" title=\"http://a/&quot;x\">&lt;b&gt;T&lt;/b&gt;</a></dd>\r\n");
  EXPECT_EQ(FormatLine(kSiteHeading, {{"http://h.example", 499}, {"h.example", 499}}),
            "<dt><a class=site href=\"http://h.example/\"><b>h.example</b></a></dt>\r\n");
}

TEST(FormatLineTest, TextsEndAtAZeroByteAndAreCutToTheirSize) {
  const std::string withZero("abc\0def", 7);
  EXPECT_EQ(FormatLine("[%s]", {{withZero, 100}}), "[abc]");
  EXPECT_EQ(FormatLine("[%s]", {{"abcdef", 4}}), "[abcd]");
  // The cut comes before escaping: four raw bytes, whatever they escape to.
  EXPECT_EQ(FormatLine("[%s]", {{"<<<<<<", 4}}), "[&lt;&lt;&lt;&lt;]");
}

TEST(FormatLineTest, OverlongLineSharesTheRoomAndKeepsTheMarkup) {
  const std::string url = "http://long.example/" + std::string(kMaxUrlText, 'u');
  const std::string title(kMaxTitleText, '"');  // escapes to six times its size
  const std::string line =
      FormatLine(kIndexLine, {{url, kMaxUrlText}, {url, kMaxUrlText}, {title, kMaxTitleText}});
  EXPECT_LE(line.size(), kMaxLineText);
  EXPECT_GT(line.size(), kMaxLineText - 11);
  const std::string head = "<dd><a class=index href=\"";
  ASSERT_EQ(line.compare(0, head.size(), head), 0);
  EXPECT_EQ(line.substr(line.size() - 11), "</a></dd>\r\n");
  // Both URLs keep the same share; the title holds whole references only.
  const std::size_t hrefEnd = line.find('"', head.size());
  const std::size_t titleStart = line.find("title=\"") + 7;
  const std::size_t titleEnd = line.find('"', titleStart);
  EXPECT_TRUE(line.substr(head.size(), hrefEnd - head.size()) == line.substr(titleStart, titleEnd - titleStart));
  const std::size_t textStart = line.find('>', titleEnd) + 1;
  const std::string text = line.substr(textStart, line.size() - 11 - textStart);
  EXPECT_EQ(text.size() % 6, 0u);
  EXPECT_EQ(text.find("&quot;&quot;"), 0u);
  EXPECT_EQ(text.find_first_not_of("&quot;"), std::string::npos);
}

TEST(FormatLineTest, ShortTextsKeepAllTheyNeedWhenOthersAreCut) {
  const std::string url = "http://x.example/" + std::string(kMaxUrlText, 'u');
  const std::string line = FormatLine(kPageLine, {{url, kMaxUrlText}, {url, kMaxUrlText}, {"Short", 100}});
  EXPECT_LE(line.size(), kMaxLineText);
  EXPECT_NE(line.find(">Short</a></dd>\r\n"), std::string::npos);
}

TEST(HeadsTest, BracesOfTheLinkRulesStandAtPosition16) {
  for (const char* selector : {"A:link", "A:visited", "A:active", "A:hover"}) {
    const std::size_t at = kColouredHead.find(std::string("\r\n") + selector);
    ASSERT_NE(at, std::string::npos) << selector;
    EXPECT_EQ(kColouredHead[at + 2 + 16], '{') << selector;
    EXPECT_EQ(kColouredHead.substr(at + 2 + std::string(selector).size(), 16 - std::string(selector).size()),
              std::string(16 - std::string(selector).size(), ' '))
        << selector;
  }
}

}  // namespace
}  // namespace tavrolunde::report
