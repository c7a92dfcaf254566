// Where a page declares its character set, how its bytes become UTF-8, and
// which references count as such. The declaration in the headers may be
// quoted and in any letter case; a page's <meta> tags name it two ways.
#include <gtest/gtest.h>

#include "report/page_text.h"

namespace tavrolunde::report {
namespace {

TEST(PageTextTest, DeclaredCharsets) {
  const struct {
    const char* headers;
    const char* page;
    const char* header;
    const char* meta;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n", "", "UTF-8", ""},
      {"content-type: text/html;charset=\"Shift_JIS\"\r\n", "", "Shift_JIS", ""},
      {"Content-Type: text/html\r\nX-Charset: charset=koi8-r\r\n", "", "", ""},
      {"", "<head><meta charset=windows-1251></head>", "", "windows-1251"},
      {"", "<meta name=x><META http-equiv='content-type' content='text/html; CHARSET = euc-kr'>", "",
       "euc-kr"},
      {"", "<p>charset=utf-8</p><meta name=\"description\" content=\"x\">", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HeaderCharset(c.headers), c.header) << c.headers;
    EXPECT_EQ(MetaCharset(c.page), c.meta) << c.page;
  }
}

TEST(PageTextTest, BytesAsUtf8) {
  const struct {
    std::string bytes;
    const char* charset;
    std::string text;
  } cases[] = {
      {"Gr\xFC\xDF" "e", "windows-1252", "Gr\xC3\xBC\xC3\x9F" "e"},
      {"\x80 \x93x\x94", "ISO-8859-1", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},  // read as windows-1252
      {"\xC1\xE8\xEB", "windows-1251", "\xD0\x91\xD0\xB8\xD0\xBB"},
      {"\xCE\xB1\xCE\xB2", "utf-16", "\xCE\xB1\xCE\xB2"},  // 8-bit bytes cannot be UTF-16
      {"\x93\xFA\x96\x7B", "Shift_JIS", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"ok \xC3", "utf-8", "ok \xEF\xBF\xBD"},
      {"plain", "", "plain"},
      {"\xE2\x98\x83", "", "\xE2\x98\x83"},
      {"caf\xE9", "", "caf\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(PageTextAsUtf8(c.bytes, c.charset), c.text) << c.charset;
}

TEST(PageTextTest, CharacterReferences) {
  EXPECT_EQ(CharacterReferenceLength("&amp;x"), 5u);
  EXPECT_EQ(CharacterReferenceLength("&#8211;"), 7u);
  EXPECT_EQ(CharacterReferenceLength("&#X2603;"), 8u);
  EXPECT_EQ(CharacterReferenceLength("&T"), 0u);
  EXPECT_EQ(CharacterReferenceLength("& amp;"), 0u);
  EXPECT_EQ(CharacterReferenceLength("&#xZZ;"), 0u);
  EXPECT_EQ(DecodeCharacterReferences("Fish &amp; Chips &lt;3 &quot;&apos;&#8211;&#0;&#xD800;&Uuml;"),
            "Fish & Chips <3 \"'\xE2\x80\x93\xEF\xBF\xBD\xEF\xBF\xBD&Uuml;");
}

}  // namespace
}  // namespace tavrolunde::report
