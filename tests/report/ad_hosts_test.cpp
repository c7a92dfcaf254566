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
      {"http://ads.doubleclick.net", true},             // a host of a listed domain
      {"https://securepubads.g.doubleclick.net", true},
      {"http://www.google-analytics.com", true},
      {"http://doubleclick.network", true},             // longer name
      {"http://ib.adnxs.com:8000", true},               // port after it
      {"http://etwun.com:8080", true},                  // the name with a port
      {"http://etwun.com:80", false},                   // another port is another name
      {"http://etwun.com:80801", true},
      {"http://141.98.82.232", true},                   // the numeric address
      {"http://141.98.82.23", false},
      {"http://ADS.DOUBLECLICK.NET", false},            // letter case counts
      {"http://Doubleclick.net", false},
      {"http://www.example.com", false},
      {"http://www.google.com", false},
      {"http://www.linkedin.com", false},               // only its ad host is listed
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
