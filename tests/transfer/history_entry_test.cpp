// History titles of restored pages. The quirks covered: the content-type test
// wants exactly one space after the colon; tags are found ignoring case but
// references only as written ("&nbsp;", not "&NBSP;"); the title is cut to
// 1024 bytes before its references are read; a zero byte ends the text that
// is searched; the title is read in the page's declared character set.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/history_entry.h"
#include "transfer/transfer_fixture.h"

namespace tavrolunde::transfer {
namespace {

// Passes the content-type test and declares UTF-8, so a row that uses it depends only on its tags,
// references and length, not on a guessed character set.
constexpr const char* kHtml = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n";

// The byte fields are std::string, not char pointers, because some rows hold zero bytes and must
// be built with an explicit length. No title is std::nullopt, and a page with an empty title
// element expects that too, not an empty string.
struct Case {
  const char* what;
  std::string data;
  std::string headers;
  std::optional<std::string> title;
};

// Both the whole-page test and the piecewise test run these rows, so a new row is checked both
// ways. Literals are split after a hex escape, as in "\xDF" "e", because the escape would
// otherwise take the following e as another hex digit. In "cut before replacing", 1020 letters and
// the 6 bytes of "&nbsp;" make 1026; the cut to 1024 leaves "&nbs", which is no reference any more
// and stays as text.
std::vector<Case> TitleCases() {
  const std::string long2000(2000, 't');
  return {
      {"plain", "<html><title>Home page</title></html>", kHtml, "Home page"},
      {"tags in capitals", "<HTML><TITLE>Caps</TITLE>", kHtml, "Caps"},
      {"mixed case tags", "<TiTlE>x</tItLe>", kHtml, "x"},
      {"text/htm alone", "<title>t</title>", "content-type: text/htm\r\n", "t"},
      {"header in capitals", "<title>t</title>", "CONTENT-TYPE: TEXT/HTML", "t"},
      {"two nbsp", "<title>two&nbsp;&nbsp;words</title>", kHtml, "two  words"},
      {"NBSP in capitals stays", "<title>a&NBSP;b</title>", kHtml, "a&NBSP;b"},
      {"references are read", "<title>a&amp;b&lt;&#160;&#x263a;&copy;&amp</title>", kHtml,
       "a&b<\xC2\xA0\xE2\x98\xBA&copy;&amp"},
      {"header charset", "<title>Gr\xFC\xDF" "e</title>", "Content-Type: text/html; charset=windows-1252",
       "Gr\xC3\xBC\xC3\x9F" "e"},
      {"header charset in quotes", "<title>Gr\xFC\xDF" "e</title>",
       "Content-Type: text/html; charset=\"ISO-8859-1\"\r\n", "Gr\xC3\xBC\xC3\x9F" "e"},
      {"meta charset", "<meta charset=\"iso-8859-1\"><title>K\xF6ln</title>", "Content-Type: text/html",
       "K\xC3\xB6ln"},
      {"meta http-equiv", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; Charset=windows-1252\">"
       "<title>caf\xE9 &amp; bar</title>", "Content-Type: text/html", "caf\xC3\xA9 & bar"},
      {"header wins over meta", "<meta charset=windows-1252><title>Gr\xC3\xBC\xC3\x9F" "e</title>", kHtml,
       "Gr\xC3\xBC\xC3\x9F" "e"},
      {"undeclared UTF-8", "<title>Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln \xE2\x80\x93 \xE2\x98\x83</title>",
       "Content-Type: text/html", "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln \xE2\x80\x93 \xE2\x98\x83"},
      {"undeclared 8-bit: the legacy set", "<title>Gr\xFC\xDF" "e</title>", "Content-Type: text/html",
       "Gr\xC3\xBC\xC3\x9F" "e"},
      {"unknown charset: as undeclared", "<title>x\xFCy</title>", "Content-Type: text/html; charset=no-such-set",
       "x\xC3\xBCy"},
      {"bytes that are not UTF-8 in a UTF-8 page", "<title>a\xFF" "b</title>", kHtml, "a\xEF\xBF\xBD" "b"},
      {"replacement is not searched again", "<title>&nbsp;nbsp;</title>", kHtml, " nbsp;"},
      {"2000 bytes cut to 1024", "<title>" + long2000 + "</title>", kHtml,
       std::string(1024, 't')},
      {"cut before replacing", "<title>" + std::string(1020, 'a') + "&nbsp;</title>", kHtml,
       std::string(1020, 'a') + "&nbs"},
      {"nothing trimmed", "<title> \r\n <b>x</b> </title>", kHtml, " \r\n <b>x</b> "},
      {"single space", "<title> </title>", kHtml, " "},
      {"first title wins", "<title>one</title><title>two</title>", kHtml, "one"},
      {"empty title", "<title></title>", kHtml, std::nullopt},
      {"attributes not recognised", "<title lang=en>x</title>", kHtml, std::nullopt},
      {"attributes, plain tag later", "<title lang=en>x</title><title>y</title>", kHtml, "y"},
      {"no end tag", "<title>open", kHtml, std::nullopt},
      {"end tag only", "</title>", kHtml, std::nullopt},
      {"no space after colon", "<title>t</title>", "Content-Type:text/html", std::nullopt},
      {"two spaces after colon", "<title>t</title>", "Content-Type:  text/html", std::nullopt},
      {"other type", "<title>t</title>", "Content-Type: text/plain", std::nullopt},
      {"no headers", "<title>t</title>", "", std::nullopt},
      {"zero byte before title", std::string("ab\0<title>t</title>", 19), kHtml, std::nullopt},
      {"zero byte inside title", std::string("<title>a\0b</title>", 18), kHtml, std::nullopt},
      {"zero byte ahead of the header", "<title>t</title>",
       std::string("X: y\r\n\0Content-Type: text/html", 30), std::nullopt},
  };
}

TEST(HistoryTitle, Cases) {
  for (const Case& c : TitleCases()) {
    EXPECT_EQ(HistoryTitle(c.data, c.headers), c.title) << c.what;
  }
}

// However a page's bytes are cut into pieces, the finder gives what
// HistoryTitle gives for all of them.
TEST(TitleFinder, AgreesWithHistoryTitleWhereverThePiecesEnd) {
  // One finder serves all rows and cuts, so Start has to drop whatever the previous page left
  // behind: a title, a half-matched tag or a character set.
  TitleFinder finder;
  for (const Case& c : TitleCases()) {
    // Both ends are included, so the first or the second piece is empty once. In between, the cut
    // falls inside tags, references and multi-byte characters.
    for (std::size_t cut = 0; cut <= c.data.size(); ++cut) {
      finder.Start(c.headers);
      finder.Take(std::string_view(c.data).substr(0, cut));
      finder.Take(std::string_view(c.data).substr(cut));
      // ASSERT stops at the first mismatch. The row with 2000 letters has 2015 bytes and so 2016
      // cuts, each of which could otherwise report the same failure.
      ASSERT_EQ(finder.Title(), c.title) << c.what << ", cut at " << cut;
    }
  }
}

TEST(TitleFinder, LooksOnlyInTheFirstWindow) {
  // The tag starts 10 bytes before the window ends. Its 7 bytes and "lat" still fit, but the end
  // tag lies outside, so there is no title rather than a shortened one.
  const std::string page = std::string(kTitleWindow - 10, 'x') + "<title>late</title>";
  TitleFinder finder;
  finder.Start(kHtml);
  finder.Take(page);
  EXPECT_EQ(finder.Title(), std::nullopt);
  finder.Start(kHtml);
  // The window is counted over all pieces since Start, not per piece, so cutting the page at 100
  // must not bring the title into reach.
  finder.Take(std::string_view(page).substr(0, 100));
  finder.Take(std::string_view(page).substr(100));
  EXPECT_EQ(finder.Title(), std::nullopt);
}

TEST(AddHistoryEntry, AddsTitledPagesOnly) {
  testing::RecordingHistory history;
  AddHistoryEntry(&history, "http://h/a.html", "<title>A</title>", kHtml);
  AddHistoryEntry(&history, "http://h/b.gif", "GIF89a", "Content-Type: image/gif");
  // The length 15 takes in the 10 bytes of the URL, the zero byte and "junk". The expected entry
  // ends at the zero byte.
  AddHistoryEntry(&history, std::string("http://h/c\0junk", 15), "<title>C</title>", kHtml);
  // A null history must be accepted and leave no trace.
  AddHistoryEntry(nullptr, "http://h/d.html", "<title>D</title>", kHtml);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"http://h/a.html", "A"}, {"http://h/c", "C"}};
  EXPECT_EQ(history.Added(), expected);
}

}  // namespace
}  // namespace tavrolunde::transfer
