// The ad-host table and its test. The table has a fixed shape (68 slots of 25
// bytes, 62 different names, six of them twice), checked below at compile time
// so that an edit of the names cannot break it unnoticed.
//
// The names are advertising and analytics servers that pages load today, each
// taken as it stands from the domain rules of EasyList and EasyPrivacy (the
// port and the numeric address too). A name matches as a substring, so the
// registered domain is listed rather than one of its hosts, and names short or
// plain enough to occur inside an ordinary site's name are left out. The most
// common six stand twice, as the shape asks.
#include "report/ad_hosts.h"

namespace tavrolunde::report {

namespace {

constexpr AdHostSlot kAdHosts[kAdHostSlots] = {
    "doubleclick.net", "googlesyndication.com", "googleadservices.com", "google-analytics.com",
    "googletagmanager.com", "googletagservices.com", "amazon-adsystem.com", "adnxs.com",
    "criteo.net", "criteo.com", "taboola.com", "outbrain.com", "scorecardresearch.com",
    "quantserve.com", "quantcount.com", "hotjar.com", "adsrvr.org", "pubmatic.com",
    "rubiconproject.com", "openx.net", "doubleclick.net", "casalemedia.com", "moatads.com",
    "2mdn.net", "adform.net", "smartadserver.com", "yieldmo.com", "sharethrough.com", "teads.tv",
    "bidswitch.net", "googlesyndication.com", "contextweb.com", "adroll.com", "demdex.net",
    "omtrdc.net", "everesttech.net", "krxd.net", "bluekai.com", "exelator.com", "mathtag.com",
    "google-analytics.com", "popads.net", "propellerads.com", "chartbeat.net", "nr-data.net",
    "mixpanel.com", "segment.io", "clarity.ms", "bat.bing.com", "ads-twitter.com",
    "googletagmanager.com", "ads.linkedin.com", "connect.facebook.net", "statcounter.com",
    "histats.com", "gemius.pl", "mc.yandex.ru", "33across.com", "adnxs.com", "lijit.com",
    "indexww.com", "yieldlab.net", "adsafeprotected.com", "doubleverify.com",
    "scorecardresearch.com", "rlcdn.com", "etwun.com:8080", "141.98.82.232",
};

constexpr std::size_t NameLength(const AdHostSlot& slot) {
  std::size_t length = 0;
  while (length < kAdHostSlotWidth && slot[length] != '\0') ++length;
  return length;
}

constexpr bool SameName(const AdHostSlot& a, const AdHostSlot& b) {
  for (std::size_t k = 0; k < kAdHostSlotWidth; ++k) {
    if (a[k] != b[k]) return false;
  }
  return true;
}

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr bool HasValidBytes(const AdHostSlot& slot) {
  const std::size_t length = NameLength(slot);
  for (std::size_t k = 0; k < length; ++k) {
    const char c = slot[k];
    if (!((c >= 'a' && c <= 'z') || IsDigit(c) || c == '.' || c == '-' || c == ':')) return false;
  }
  for (std::size_t k = length; k < kAdHostSlotWidth; ++k) {
    if (slot[k] != '\0') return false;
  }
  return true;
}

constexpr bool HasPort(const AdHostSlot& slot) {
  const std::size_t length = NameLength(slot);
  std::size_t colon = length;
  for (std::size_t k = 0; k < length; ++k) {
    if (slot[k] == ':') colon = k;
  }
  if (colon == length || colon + 1 == length) return false;
  for (std::size_t k = colon + 1; k < length; ++k) {
    if (!IsDigit(slot[k])) return false;
  }
  return true;
}

constexpr bool IsIpv4Address(const AdHostSlot& slot) {
  const std::size_t length = NameLength(slot);
  int dots = 0;
  int digitsInPart = 0;
  for (std::size_t k = 0; k < length; ++k) {
    if (slot[k] == '.') {
      if (digitsInPart == 0) return false;
      ++dots;
      digitsInPart = 0;
    } else if (IsDigit(slot[k]) && digitsInPart < 3) {
      ++digitsInPart;
    } else {
      return false;
    }
  }
  return dots == 3 && digitsInPart > 0;
}

struct TableShape {
  bool lengthsAndBytesValid = true;
  int distinctNames = 0;
  int namesInTwoSlots = 0;
  int namesInMoreSlots = 0;
  int namesWithPort = 0;
  int numericAddresses = 0;
};

constexpr TableShape MeasureTable() {
  TableShape shape;
  for (std::size_t s = 0; s < kAdHostSlots; ++s) {
    const std::size_t length = NameLength(kAdHosts[s]);
    if (length < 8 || length > 24 || !HasValidBytes(kAdHosts[s])) shape.lengthsAndBytesValid = false;
    bool seenBefore = false;
    for (std::size_t t = 0; t < s; ++t) seenBefore = seenBefore || SameName(kAdHosts[t], kAdHosts[s]);
    if (seenBefore) continue;
    ++shape.distinctNames;
    int slots = 0;
    for (std::size_t t = 0; t < kAdHostSlots; ++t) slots += SameName(kAdHosts[t], kAdHosts[s]) ? 1 : 0;
    if (slots == 2) ++shape.namesInTwoSlots;
    if (slots > 2) ++shape.namesInMoreSlots;
    if (HasPort(kAdHosts[s])) ++shape.namesWithPort;
    if (IsIpv4Address(kAdHosts[s])) ++shape.numericAddresses;
  }
  return shape;
}

constexpr TableShape kShape = MeasureTable();
static_assert(kShape.lengthsAndBytesValid, "names: 8 to 24 lower-case host bytes, zero-filled");
static_assert(kShape.distinctNames == 62, "62 different names");
static_assert(kShape.namesInTwoSlots == 6 && kShape.namesInMoreSlots == 0, "six names twice");
static_assert(kShape.namesWithPort == 1, "one name with a port");
static_assert(kShape.numericAddresses == 1, "one numeric IPv4 address");

}  // namespace

std::span<const AdHostSlot, kAdHostSlots> AdHostTable() { return kAdHosts; }

bool IsAdSite(std::string_view site) {
  for (const AdHostSlot& slot : kAdHosts) {
    if (site.find(std::string_view(slot, NameLength(slot))) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace tavrolunde::report
