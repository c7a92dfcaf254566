// The set of URL hashes never forgets a URL, however far it grows, and does
// not claim URLs it was never given.
#include "platform/posix/url_hash_set.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrolunde::platform {
namespace {

TEST(UrlHashSet, HoldsEveryUrlAddedAndNoOther) {
  constexpr int kUrls = 50000;  // far past the first capacity
  UrlHashSet set;
  EXPECT_FALSE(set.MayHold("http://h/0"));
  for (int i = 0; i < kUrls; ++i) set.Add("http://h/" + std::to_string(i));
  set.Add("http://h/0");
  EXPECT_EQ(set.Size(), static_cast<std::size_t>(kUrls));
  int claimed = 0;
  for (int i = 0; i < kUrls; ++i) {
    ASSERT_TRUE(set.MayHold("http://h/" + std::to_string(i))) << i;
    claimed += set.MayHold("http://other/" + std::to_string(i)) ? 1 : 0;
  }
  EXPECT_EQ(claimed, 0);
  set.Clear();
  EXPECT_FALSE(set.MayHold("http://h/1"));
}

}  // namespace
}  // namespace tavrolunde::platform
