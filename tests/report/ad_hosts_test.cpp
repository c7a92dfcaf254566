// The ad-host test is a case-sensitive substring search over the table, so a
// listed name inside a longer host or beside a port still matches, while the
// same host written in capitals does not.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "report/ad_hosts.h"

namespace tavrolunde::report {
namespace {

std::string NameIn(const AdHostSlot& slot) { return std::string(slot, strnlen(slot, kAdHostSlotWidth)); }

TEST(IsAdSiteTest, ListedNamesAnywhereInTheSiteText) {
  struct Case {
    std::string site;
    bool expected;
  };
  const Case cases[] = {
      {"http://ads.bannerloop.net", true},
      {"https://eu.ads.bannerloop.net", true},          // sub-domain
      {"http://ads.bannerloop.network", true},          // longer name
      {"http://ads.bannerloop.net:8000", true},         // port after it
      {"http://count.webtally.net:8080", true},         // the name with a port
      {"http://count.webtally.net:80", false},          // another port is another name
      {"http://count.webtally.net:80801", true},
      {"http://192.0.2.117", true},                     // the numeric address
      {"http://192.0.2.11", false},
      {"http://ADS.BANNERLOOP.NET", false},             // letter case counts
      {"http://Ads.bannerloop.net", false},
      {"http://www.example.com", false},
      {"http://bannerloop.net", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAdSite(c.site), c.expected) << c.site;
}

TEST(IsAdSiteTest, EveryNameOfTheTableMatchesItself) {
  for (const AdHostSlot& slot : AdHostTable()) {
    const std::string name = NameIn(slot);
    EXPECT_TRUE(IsAdSite("http://" + name)) << name;
    EXPECT_TRUE(IsAdSite("https://x." + name)) << name;
  }
}

}  // namespace
}  // namespace tavrolunde::report
