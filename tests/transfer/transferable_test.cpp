// Which entries travel. The quirks covered: the sparse type is compared as a
// whole value, the prefixes ignore ASCII case over exactly their length, and
// "Cookie:" travels while other schemes stay.
#include <gtest/gtest.h>

#include "transfer/transferable.h"

namespace tavrolunde::transfer {
namespace {

struct Case {
  const char* url;
  uint32_t sizeLow;
  uint32_t sizeHigh;
  uint32_t type;
  bool transferable;
};

TEST(IsTransferable, Rules) {
  const Case cases[] = {
      {"http://h/page.html", 10, 0, 0x1, true},
      {"https://h/a.css", 1, 0, 0x0, true},
      {"HTTPS://H/A.CSS", 1, 0, 0x1, true},
      {"HtTp://h/", 1, 0, 0x1, true},
      {"gopher://g/1", 5, 0, 0x1, true},
      {"GOPHER://g/1", 5, 0, 0x1, true},
      {"Cookie:user@h/", 12, 0, 0x100001, true},
      {"cookie:user@h/", 12, 0, 0x100001, true},
      {"COOKIE:", 12, 0, 0x100000, true},
      {"http://h/big", 0xFFFFFFFF, 0, 0x1, true},
      // size
      {"http://h/empty", 0, 0, 0x1, false},
      {"http://h/huge", 1, 1, 0x1, false},
      {"http://h/huge", 0, 1, 0x1, false},
      // type
      {"http://h/sparse", 10, 0, 0x10000, false},
      {"http://h/sparse-normal", 10, 0, 0x10001, true},
      {"http://h/sparse-sticky", 10, 0, 0x10005, true},
      {"http://h/sparse-cookie", 10, 0, 0x110000, true},
      // scheme
      {"ftp://h/file.txt", 10, 0, 0x1, false},
      {"file:///etc/passwd", 10, 0, 0x1, false},
      {"Visited: user@http://h/", 10, 0, 0x200000, false},
      {"http:/h", 10, 0, 0x1, false},
      {"https:", 10, 0, 0x1, false},
      {" http://h/", 10, 0, 0x1, false},
      {"Cookie", 10, 0, 0x1, false},
      {"", 10, 0, 0x1, false},
      // the program's own report is no cache content
      {"http://tavrolunde-report/", 10, 0, 0x1, false},
      {"HTTP://TAVROLUNDE-REPORT/old.htm", 10, 0, 0x1, false},
      {"http://tavrolunde-report.example/", 10, 0, 0x1, true},
  };
  for (const Case& c : cases) {
    platform::CacheEntryInfo entry;
    entry.url = c.url;
    entry.sizeLow = c.sizeLow;
    entry.sizeHigh = c.sizeHigh;
    entry.entryType = c.type;
    EXPECT_EQ(IsTransferable(entry), c.transferable)
        << c.url << " size " << c.sizeHigh << ":" << c.sizeLow << " type " << std::hex << c.type;
  }
}

}  // namespace
}  // namespace tavrolunde::transfer
