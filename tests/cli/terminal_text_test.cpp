// URLs and texts from an imported archive reach the terminal; none of their
// bytes may act on it. Each case is one way a byte could: a control character,
// an escape sequence, a C1 control in UTF-8, or broken UTF-8 that a lenient
// terminal might read as one.
#include "ui/console/terminal_text.h"

#include <gtest/gtest.h>

namespace tavrolunde::console {
namespace {

struct Case {
  std::string text;
  std::string printable;
};

TEST(TerminalTextTest, PrintableTextNeutralisesWhatATerminalWouldActOn) {
  const Case cases[] = {
      {"http://example.org/a b", "http://example.org/a b"},
      {"two\r\nlines", "two lines"},
      {"lf\nor cr\rand\ttab", "lf or cr and tab"},
      {"\x1b[2J\x1b]0;title\x07", "?[2J?]0;title?"},
      {std::string("nul\0byte", 8), "nul?byte"},
      {"del\x7f", "del?"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"csi\xc2\x9b" "31m", "csi?31m"},           // U+009B, the one-byte CSI
      {"raw\x9b" "31m", "raw?31m"},               // the same byte alone
      {"overlong\xc0\xaf", "overlong??"},
      {"surrogate\xed\xa0\x80", "surrogate???"},
      {"cut\xe2\x82", "cut??"},
      {"beyond\xf4\x90\x80\x80", "beyond????"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printable);
    EXPECT_EQ(PrintableText(c.text), c.printable);
  }
}

// A listing keeps every byte recoverable: what a terminal would act on is
// written as \xNN, and a backslash doubled so that "\x41" typed in a URL
// cannot pass for an escaped byte.
TEST(TerminalTextTest, EscapedTextWritesControlBytesAsHex) {
  const Case cases[] = {
      {"http://example.org/a b?c=d", "http://example.org/a b?c=d"},
      {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
      {std::string("nul\0cr\rlf\ntab\tdel\x7f", 18), "nul\\x00cr\\x0dlf\\x0atab\\x09del\\x7f"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"csi\xc2\x9b" "31m", "csi\\xc2\\x9b31m"},
      {"raw\x9b" "31m", "raw\\x9b31m"},
      {"back\\slash\\x41", "back\\\\slash\\\\x41"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printable);
    EXPECT_EQ(EscapedText(c.text), c.printable);
  }
}

TEST(TerminalTextTest, CutToColumnsCountsCharactersNotBytes) {
  EXPECT_EQ(CutToColumns("abcdef", 3), "abc");
  EXPECT_EQ(CutToColumns("abc", 10), "abc");
  EXPECT_EQ(CutToColumns("abc", 0), "");
  EXPECT_EQ(CutToColumns("\xc3\xa9" "1\xc3\xa9" "2", 3), "\xc3\xa9" "1\xc3\xa9");
  EXPECT_EQ(CutToColumns("\xf0\x9f\x98\x80xyz", 1), "\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace tavrolunde::console
