// The page scan hands entries to helper threads in batches while they are
// still being added; every entry must come back with its own file's verdict,
// whatever batch or thread it went through.
#include <gtest/gtest.h>

#include <string>

#include "report/page_scan.h"
#include "support/scratch.h"
#include "support/test_profile.h"

namespace tavrolunde::report {
namespace {

using testing::WriteFileBytes;

TEST(PageScanTest, EveryEntryGetsTheVerdictOfItsOwnFile) {
  testing::ScratchFolder folder;
  SiteList list;
  PageScan scan;
  // More than a few batches, the last one partly filled; every third entry
  // is no page, and one has no file at all.
  constexpr int kEntries = 1001;
  for (int k = 0; k < kEntries; ++k) {
    const std::string number = std::to_string(k);
    const std::string file = folder / ("f" + number);
    WriteFileBytes(file, k % 3 == 0 ? "plain text " + number
                                    : "<html><title>Title " + number + "</title></html>");
    scan.Add(list.Append("http://site.example/" + number, k == 500 ? folder / "missing" : file));
  }
  scan.Finish();
  for (int k = 0; k < kEntries; ++k) {
    const SiteEntry& entry = list[static_cast<std::size_t>(k)];
    const bool page = k % 3 != 0 && k != 500;
    EXPECT_EQ(entry.page, page) << k;
    EXPECT_EQ(entry.pageTitle, page ? "Title " + std::to_string(k) : "") << k;
  }
}

TEST(PageScanTest, ScanPagesClassifiesAListMadeWithoutAScan) {
  testing::ScratchFolder folder;
  const std::string file = folder / "page";
  WriteFileBytes(file, "<html><title>One</title></html>");
  SiteList list;
  list.Append("http://one.example/", file);
  list.Append("http://one.example/logo.gif", file);
  ScanPages(list);
  EXPECT_TRUE(list[0].page);
  EXPECT_EQ(list[0].pageTitle, "One");
  EXPECT_FALSE(list[1].page);  // ruled out by its extension, file unread
}

TEST(PageScanTest, AScanLeftUnfinishedEndsWithItsOwner) {
  testing::ScratchFolder folder;
  SiteList list;
  {
    PageScan scan;
    for (int k = 0; k < 300; ++k) scan.Add(list.Append("http://a.example/" + std::to_string(k), ""));
  }
  EXPECT_FALSE(list[299].page);
}

}  // namespace
}  // namespace tavrolunde::report
