// On Linux a cache file can be replaced by a pipe or a link behind the store's
// back; the page test must neither wait on the one nor follow the other.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "report/entry_classifier.h"
#include "support/scratch.h"
#include "support/test_profile.h"

namespace tavrolunde::report {
namespace {

bool IsPage(std::string_view url, const std::string& file) {
  std::string title;
  return ClassifyEntry(url, file, title);
}

// A cache file replaced by a pipe nobody writes to, or by a link to a page
// elsewhere, is no page: the report neither waits nor reads the link's target.
TEST(PlainCacheFilesTest, APipeOrALinkIsNotAPage) {
  testing::ScratchFolder folder;
  const std::string elsewhere = folder / "elsewhere", link = folder / "linked",
                    fifo = folder / "fifo";
  testing::WriteFileBytes(elsewhere, "<html><title>Not in the cache</title></html>   ");
  std::filesystem::create_symlink(elsewhere, link);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(IsPage("http://a.example/real.htm", elsewhere));
  EXPECT_FALSE(IsPage("http://a.example/linked.htm", link));
  EXPECT_FALSE(IsPage("http://a.example/fifo.htm", fifo));
}

}  // namespace
}  // namespace tavrolunde::report
