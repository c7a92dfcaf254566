// Which cached files are pages. The scans stop 10 bytes before the end of the
// 5000-byte window, which decides short files and titles whose end tag lies
// late or outside the window.
#include <gtest/gtest.h>

#include <string>

#include "report/entry_classifier.h"
#include "report/report_html.h"
#include "support/scratch.h"
#include "support/test_profile.h"

namespace tavrolunde::report {
namespace {

using testing::WriteFileBytes;

// The search runs from the end, and only a backslash stops it. Slashes and query text therefore
// stay in the result: a page without an extension yields "example/page", taken from its host name.
TEST(ExtensionOfTest, TextAfterTheLastDotUnlessABackslashComesFirst) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"http://a.example/p/pic.GIF", "GIF"},
      {"http://a.example/style.css?v=2", "css?v=2"},
      {"http://a.example/page", "example/page"},
      {"C:\\cache\\x.y\\file", ""},
      {"C:\\cache\\file.jpe", "jpe"},
      {"/home/u/.cache/tavrolunde/urlcache/ab/logo[1].png", "png"},
      {"/home/u/.cache/dir.d/noext", "d/noext"},
      {"noext", ""},
      {"trailing.", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtensionOf(c.text), c.expected) << c.text;
}

// The first eleven names are the whole list under test; the last three repeat some of them in
// other letter case.
TEST(IsNonPageExtensionTest, ElevenExtensionsInAnyCase) {
  for (const char* extension : {"gif", "jpg", "jpeg", "jpe", "tif", "tiff", "pcx", "bmp", "tga",
                                "css", "js", "GIF", "Js", "JPEG"}) {
    EXPECT_TRUE(IsNonPageExtension(extension)) << extension;
  }
  // The whole text has to match, so neither "j" nor "jss" counts as "js". A query keeps a style
  // sheet's address from being ruled out, because its extension reads "css?v=2".
  for (const char* extension : {"png", "htm", "html", "j", "jss", "css?v=2", "", "example/page"}) {
    EXPECT_FALSE(IsNonPageExtension(extension)) << extension;
  }
}

class ClassifyEntryTest : public ::testing::Test {
 protected:
  // The default name has no dot, which leaves the decision to the URL and the bytes. Calls with
  // the same name share one path, so a result must be taken before the next file is written.
  std::string FileWith(std::string_view bytes, const std::string& name = "cached") {
    const std::string path = folder_ / name;
    WriteFileBytes(path, bytes);
    return path;
  }

  testing::ScratchFolder folder_;
};

struct Classified {
  bool page;
  std::string title;
};

// The title starts out filled, so a page whose title was never set shows up as "left over". For a
// non-page the title is returned empty, because ClassifyEntry may leave its argument untouched.
Classified Classify(std::string_view url, const std::string& file) {
  std::string title = "left over";
  const bool page = ClassifyEntry(url, file, title);
  return {page, page ? title : std::string()};
}

TEST_F(ClassifyEntryTest, TitlesAndDocumentMarks) {
  const std::string url = "http://a.example/page.htm";
  struct Case {
    const char* what;
    std::string bytes;
    bool page;
    std::string title;
  };
  // The dots behind many titles push the end tag out of the last 10 bytes, where it would not be
  // seen. Each line break or tab character becomes one space, so "\r\n" gives two. The row with a
  // zero byte needs its length of 30, or the literal would end at that byte. An image signature at
  // the start outweighs any markup after it.
  const Case cases[] = {
      {"plain title", "<html><head><title>Hello</title></head></html>", true, "Hello"},
      {"tag in any case", "<HTML><TITLE>Upper</TiTlE></HTML>........", true, "Upper"},
      {"title over lines", "<title>One\r\nTwo\tThree\nFour</title>..........", true, "One  Two Three Four"},
      {"empty title", "<html><title></title>.........................", true, url},
      {"entities kept", "<title>A &amp; B &lt;C&gt;</title>..........", true, "A &amp; B &lt;C&gt;"},
      {"zero byte ends title", std::string("<title>ab\0cd</title>..........", 30), true, "ab"},
      {"doctype only", "<!DOCTYPE html><p>no title here</p>", true, url},
      {"comment only", "text <!-- c --> more text here", true, url},
      {"html tag only", "xx<html>yyyyyyyyyy", true, url},
      {"plain text", "just some text without any markup at all", false, ""},
      {"gif magic", "GIF89a<html><title>x</title>..........", false, ""},
      {"gif magic lower case", "gif89a<html><title>x</title>..........", false, ""},
      {"jpeg magic", "\xFF\xD8\xFF\xE0<html><title>x</title>..........", false, ""},
      {"seven bytes", "<html>x", false, ""},
      {"ten bytes", "<html>abcd", false, ""},
      {"eleven bytes", "<html>abcde", true, url},  // L = 1: "<html>" seen at 0
      {"mark too late", "..........<html>abcd", false, ""},  // at position n - 10
  };
  for (const Case& c : cases) {
    const Classified result = Classify(url, FileWith(c.bytes));
    EXPECT_EQ(result.page, c.page) << c.what;
    EXPECT_EQ(result.title, c.title) << c.what;
  }
}

TEST_F(ClassifyEntryTest, EndTagMissingOrLateTakesTheBytesUpToTenBeforeTheEnd) {
  const std::string url = "http://a.example/late.htm";
  // "</title>" begins at n - 9: not seen, the title runs up to n - 10.
  const std::string late = "<title>Late title</title>x";
  // Guards the arithmetic: 26 bytes with the end tag at 17, while the scan stops at 16. The title
  // is then bytes 7 to 15, "Late titl".
  ASSERT_EQ(late.size() - 9, late.find("</title>"));
  EXPECT_EQ(Classify(url, FileWith(late)).title, "Late titl");
  // Three bytes more and it is seen.
  EXPECT_EQ(Classify(url, FileWith("<title>Late title</title>xxx")).title, "Late title");
  // No end tag at all.
  EXPECT_EQ(Classify(url, FileWith("<title>Some title without end")).title, "Some title w");
  // Nothing left between "<title>" and n - 10: the URL.
  EXPECT_EQ(Classify(url, FileWith("<title>0123456789")).title, url);
  // With 18 bytes the scan ends at 8, one byte past the opening tag.
  EXPECT_EQ(Classify(url, FileWith("<title>X0123456789")).title, "X");
}

TEST_F(ClassifyEntryTest, OnlyTheFirst5000BytesAreRead) {
  const std::string url = "http://a.example/big.htm";
  std::string bytes = "<title>" + std::string(6000, 'T') + "</title>";
  const Classified result = Classify(url, FileWith(bytes));
  ASSERT_TRUE(result.page);
  // The end tag lies at 6007, outside the window, so the title runs from 7 to 4990 and has 4983
  // characters.
  EXPECT_EQ(result.title, std::string(kReadWindow - 10 - 7, 'T'));
  // The title limit must not be the smaller bound, or the check above would measure that instead
  // of the window.
  EXPECT_LE(result.title.size(), kMaxTitleText);

  // The mark begins on the first byte after the window.
  std::string lateMark = std::string(kReadWindow, ' ') + "<html><title>x</title>";
  EXPECT_FALSE(Classify(url, FileWith(lateMark)).page);
}

TEST_F(ClassifyEntryTest, ExtensionsRuleOutWithoutReading) {
  // The bytes would pass as a page, so a refusal below can come only from an extension.
  const std::string page = "<html><title>Looks like a page</title></html>";
  EXPECT_FALSE(Classify("http://a.example/app.JS", FileWith(page)).page);
  EXPECT_FALSE(Classify("http://a.example/site.css", FileWith(page)).page);
  // The URL gives "example/x", which rules nothing out; here the cached file's own name does.
  EXPECT_FALSE(Classify("http://a.example/x", FileWith(page, "x.jpeg")).page);
  // No file at all: ruled out by the extension, so no open is tried.
  std::string title = "kept";
  // A refusal leaves the caller's title as it was.
  EXPECT_FALSE(ClassifyEntry("http://a.example/p.gif", folder_ / "missing", title));
  EXPECT_EQ(title, "kept");
  EXPECT_TRUE(Classify("http://a.example/x.png?v=1", FileWith(page)).page);
}

TEST_F(ClassifyEntryTest, MissingFileOrNoFileIsNotAPage) {
  EXPECT_FALSE(Classify("http://a.example/gone.htm", folder_ / "gone").page);
  EXPECT_FALSE(Classify("http://a.example/none.htm", "").page);
}

TEST_F(ClassifyEntryTest, OverlongUrlAsTitleIsCut) {
  // With 6017 characters the URL is longer than the window, yet it is not read from the file, so
  // only the title limit can shorten it.
  const std::string url = "http://a.example/" + std::string(6000, 'p');
  const Classified result = Classify(url, FileWith("<!DOCTYPE html><p>x</p>"));
  ASSERT_TRUE(result.page);
  EXPECT_EQ(result.title, url.substr(0, kMaxTitleText));
}

}  // namespace
}  // namespace tavrolunde::report
