// The site report's overview as a reader uses it: the summary counts what the
// list shows, every index link lands on a site's heading, a page carries its
// date, size and cached copy, and texts from the cache cannot leave their
// attribute or element.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "report/page_scan.h"
#include "report/site_overview.h"
#include "report/site_report.h"
#include "support/test_profile.h"

namespace tavrolunde::report {
namespace {

using testing::ReadFileBytes;
using testing::TestProfile;

// The 33 bytes after the title's end tag keep it clear of the page test's unscanned last 10. The
// frame adds 60 bytes to the title, so Titled("A") is 61 bytes long.
std::string Titled(const std::string& title) {
  return "<html><head><title>" + title + "</title></head><body>text</body></html>\r\n";
}

// 2026-05-04 10:55:37 UTC as the cache keeps times.
constexpr FileTime kMay4th = FromTicks((1777892137ULL + 11644473600ULL) * 10000000ULL);

class SiteOverviewTest : public ::testing::Test {
 protected:
  // The report is itself stored as a cache entry, so it is looked up among the entries and read
  // from its file. If it was not written the result is empty, and the searches in the tests fail
  // on that.
  std::string Run(std::string_view archive = {}) {
    WriteSiteReport(profile_.session(), archive);
    for (const auto& entry : profile_.Entries()) {
      if (entry.url == ReportUrl) return ReadFileBytes(entry.localFileName);
    }
    return {};
  }

  TestProfile profile_;
};

TEST_F(SiteOverviewTest, SummaryAndIndexCountWhatTheListShows) {
  profile_.AddEntry("http://www.zebra.example/", Titled("Zebra"), platform::kNormalCacheEntry, "", kMay4th);
  profile_.AddEntry("http://www.zebra.example/b.htm", Titled("B"));
  profile_.AddEntry("http://www.zebra.example/logo.gif", std::string(5000, 'g'));  // not a page
  profile_.AddEntry("https://apple.example/", Titled("Apple"));
  profile_.AddEntry("http://9lives.example/", Titled("Nine"));
  // The archive's name holds markup characters to show that they reach the summary escaped.
  const std::string bytes = Run("/home/u/<my> & cache.zip");

  EXPECT_NE(bytes.find("<tr><th>Archive</th><td>/home/u/&lt;my&gt; &amp; cache.zip</td></tr>"), std::string::npos);
  EXPECT_NE(bytes.find("<tr><th>Sites</th><td>3</td></tr>"), std::string::npos);
  EXPECT_NE(bytes.find("<tr><th>Pages</th><td>4</td></tr>"), std::string::npos) << "the picture is no page";

  // The index is sorted by host without "www.", under letters that link to it.
  const std::size_t nine = bytes.find(">9lives.example</a>");
  const std::size_t apple = bytes.find(">apple.example</a>");
  const std::size_t zebra = bytes.find(">www.zebra.example</a> <span class=facts>2 pages");
  ASSERT_NE(zebra, std::string::npos) << bytes;
  // A host that is not found has the largest possible position. As zebra is known to be present, a
  // missing 9lives or apple fails one of these two comparisons.
  EXPECT_LT(nine, apple);
  EXPECT_LT(apple, zebra);
  EXPECT_NE(bytes.find("<a href=\"#letter-a\">a</a>"), std::string::npos);
  EXPECT_NE(bytes.find("<dt id=\"letter-z\">z</dt>"), std::string::npos);

  // Every link into the page has its target, once.
  const std::regex link("href=\"#([^\"]+)\"");
  // A set, because several links may lead to the same target while each target counts once.
  std::set<std::string> targets;
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), link); it != std::sregex_iterator(); ++it) {
    targets.insert((*it)[1]);
  }
  EXPECT_EQ(targets.size(), 3u + 3u);  // three sites, three letters
  for (const std::string& target : targets) {
    const std::string id = "id=\"" + target + "\"";
    const std::size_t at = bytes.find(id);
    EXPECT_NE(at, std::string::npos) << target;
    // A repeated id would leave the link ambiguous. If the first search found nothing, at + 1
    // wraps to 0 and this search finds nothing either, so only the check above fails.
    EXPECT_EQ(bytes.find(id, at + 1), std::string::npos) << target;
  }
}

TEST_F(SiteOverviewTest, PageLinesCarryDateSizeAndCachedCopy) {
  const std::string file =
      profile_.AddEntry("http://one.example/a.htm", Titled("A"), platform::kNormalCacheEntry, "", kMay4th);
  const std::string bytes = Run();
  EXPECT_EQ(bytes.find("<th>Archive</th>"), std::string::npos) << "no archive named, none shown";
  const std::string line = "<dd><a href=\"http://one.example/a.htm\" title=\"http://one.example/a.htm\">A</a>";
  const std::size_t at = bytes.find(line);
  ASSERT_NE(at, std::string::npos) << bytes;
  const std::string size = SizeText(Titled("A").size());
  // Takes everything between the title link and the line's end, so an extra or missing piece fails
  // as well as a wrong one. The size reads "61 bytes".
  EXPECT_EQ(bytes.substr(at + line.size(), bytes.find("\r\n", at) - at - line.size()),
            " <span class=facts>2026-05-04, " + size + ", <a href=\"" + FileUrl(file) +
                "\">cached copy</a></span></dd>");
  // The heading is followed by the site's facts.
  EXPECT_NE(bytes.find("<b>one.example</b></a></dt>\r\n<dd class=facts>1 page, " + size + "</dd>"),
            std::string::npos);
}

TEST_F(SiteOverviewTest, AdSitesAndNonPagesCountAsTheListShowsThem) {
  profile_.AddEntry("http://one.example/", Titled("One"));
  profile_.AddEntry("http://one.example/style.css", std::string(100, 'c'));
  profile_.AddEntry("http://ads.doubleclick.net/x.htm", Titled("Ad"));
  SiteList list;
  CollectSiteList(profile_.session(), list);
  SortSiteList(list);
  // The overview counts pages by the verdicts set here, so the scan has to come before either
  // overview is built.
  ScanPages(list);

  // Default options list pages only: the style sheet is not counted, and the ad host gets no site
  // although its file is a page.
  const SiteOverview pagesOnly(list, JobOptions{}, {});
  ASSERT_EQ(pagesOnly.Sites().size(), 1u);
  EXPECT_EQ(pagesOnly.Sites()[0].entries, 1u);
  // The lookup ignores letter case and returns a pointer into Sites() itself, not to a copy.
  EXPECT_EQ(pagesOnly.Find("HTTP://ONE.example"), &pagesOnly.Sites()[0]);
  EXPECT_EQ(pagesOnly.Find("http://ads.doubleclick.net"), nullptr);

  JobOptions all;
  // With this option the style sheet becomes an entry of its site but still not a page. The ad
  // host stays out.
  all.ShowAllURLs = 8;
  const SiteOverview everything(list, all, {});
  ASSERT_EQ(everything.Sites().size(), 1u);
  EXPECT_EQ(everything.Sites()[0].entries, 2u);
  EXPECT_EQ(everything.Sites()[0].pages, 1u);
  // 63 bytes of page and 100 of style sheet; the ad page's bytes are not in the sum.
  EXPECT_EQ(everything.Bytes(), Titled("One").size() + 100);
}

// Units step by 1024, and below that the count stays in bytes. 1536 / 1024 gives "1.5 KB", while
// 340 KB is written without a decimal. The 3 is a 64-bit constant because 3 << 30 does not fit an
// int.
TEST(SiteOverviewText, SizesAndFileUrls) {
  EXPECT_EQ(SizeText(0), "0 bytes");
  EXPECT_EQ(SizeText(1023), "1023 bytes");
  EXPECT_EQ(SizeText(1536), "1.5 KB");
  EXPECT_EQ(SizeText(340 * 1024), "340 KB");
  EXPECT_EQ(SizeText(3ULL << 30), "3.0 GB");

  // Quotes, angle brackets and "=" are percent-encoded, so a file name cannot end the href
  // attribute. Backslashes become slashes, and a drive letter gets a slash in front and keeps its
  // colon, which is encoded elsewhere.
  const struct {
    const char* path;
    const char* url;
  } cases[] = {
      {"/home/u/.cache/a b.htm", "file:///home/u/.cache/a%20b.htm"},
      {"/c/x\"onclick=\"y.htm", "file:///c/x%22onclick%3D%22y.htm"},
      {"/c/<b>#%?.htm", "file:///c/%3Cb%3E%23%25%3F.htm"},
      {"C:\\Users\\u\\cache\\p.htm", "file:///C:/Users/u/cache/p.htm"},
      {"/c/javascript:x", "file:///c/javascript%3Ax"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileUrl(c.path), c.url) << c.path;
}

}  // namespace
}  // namespace tavrolunde::report
