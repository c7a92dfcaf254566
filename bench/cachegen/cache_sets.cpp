// Each set is a table of entry kinds with their counts and size ranges. The
// kinds are dealt out in a shuffled order over sites chosen with a skew, as a
// browser fills its cache visiting a few sites often and many once; the first
// page of every site is its front page.
#include "bench/cachegen/cache_sets.h"

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "bench/cachegen/content.h"
#include "platform/url_cache.h"

namespace tavrolunde::bench {

// Turns one row of a fixed table into a stream of made-up cache entries. GenerateCacheSet sets up
// a Maker, draws the sites, shuffles the kinds and then has Fill build one entry at a time for the
// callback. Apart from the word list, every choice comes from the single Random in the Maker, so
// adding, dropping or moving a draw changes all that follows it in the set. The sites and the
// front page flags must be ready before the first Fill, which indexes both.
enum class Kind { Page, Script, StyleSheet, Picture, Media, Cookie };

// The count is exact and not a weight: 300 scripts in the table give 300 script entries. The sizes
// are targets for the content makers, and text may run somewhat over them.
struct KindShare {
  Kind kind;
  uint32_t count;
  std::size_t low;  // size range in bytes, spread on a log scale
  std::size_t high;
};

struct NamedSite {
  std::string_view host;
  std::string_view title;
};

struct CacheSet {
  std::string_view name;
  uint64_t seed;
  uint32_t sites;
  std::vector<KindShare> kinds;
  std::vector<NamedSite> namedSites;  // the sample's own; others are invented
};

namespace {

constexpr uint64_t kDay = 86400ull * 10000000ull;  // in FILETIME ticks
constexpr uint64_t kNewestTicks = 134434656000000000ull;  // 2026-12-01 00:00 UTC
constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * 1024;

const std::array<std::string_view, 12> kSampleTopics = {
    "Opening hours", "Our history", "News", "Contact", "Events this month", "Membership",
    "Photo gallery", "Directions", "Prices", "Questions and answers", "Volunteers", "Timetable"};

// Rows are filled by position: name, seed, sites, kinds, named sites. The counts of a row add up
// to the size of its set, as in quick: 800 + 300 + 150 + 649 + 1 + 100 = 2000.
std::vector<CacheSet> MakeSets() {
  return {
      {"sample", 7, 4,
       {{Kind::Page, 28, 2 * kKiB, 12 * kKiB}, {Kind::Script, 4, 2 * kKiB, 20 * kKiB},
        {Kind::StyleSheet, 4, 1 * kKiB, 6 * kKiB}, {Kind::Picture, 10, 1 * kKiB, 30 * kKiB},
        {Kind::Cookie, 4, 60, 300}},
       {{"www.harbourline-rowing.example", "Harbourline Rowing Club"},
        {"quillmere-bakery.example", "Quillmere Bakery"},
        {"library.ostvale.example", "Ostvale Town Library"},
        {"weather.pinecrest.example", "Pinecrest Weather Desk"}}},
      {"quick", 11, 60,
       {{Kind::Page, 800, 2 * kKiB, 40 * kKiB}, {Kind::Script, 300, 1 * kKiB, 120 * kKiB},
        {Kind::StyleSheet, 150, 1 * kKiB, 30 * kKiB}, {Kind::Picture, 649, kKiB / 2, 60 * kKiB},
        {Kind::Media, 1, 8 * kMiB, 20 * kMiB}, {Kind::Cookie, 100, 60, 400}},
       {}},
      {"default", 13, 400,
       {{Kind::Page, 8000, 2 * kKiB, 40 * kKiB}, {Kind::Script, 3000, 1 * kKiB, 120 * kKiB},
        {Kind::StyleSheet, 1500, 1 * kKiB, 30 * kKiB}, {Kind::Picture, 6490, kKiB / 2, 60 * kKiB},
        {Kind::Media, 10, 8 * kMiB, 20 * kMiB}, {Kind::Cookie, 1000, 60, 400}},
       {}},
      {"pages", 17, 2000, {{Kind::Page, 100000, 1 * kKiB, 4 * kKiB}}, {}},
  };
}

// Built on first use and never changed afterwards, so the pointers that FindCacheSet gives out
// stay good while the program runs.
const std::vector<CacheSet>& Sets() {
  static const std::vector<CacheSet> sets = MakeSets();
  return sets;
}

struct Site {
  std::string host;
  std::string title;
  PageLinks links;
};

// Named sites take the first places in table order and invented ones fill up the rest. The place
// matters, because PickSite favours the front of the list.
std::vector<Site> MakeSites(const CacheSet& set, Random& random, const Words& words) {
  std::vector<Site> sites;
  std::set<std::string> hosts;
  for (uint32_t s = 0; s < set.sites; ++s) {
    Site site;
    if (s < set.namedSites.size()) {
      site.host = set.namedSites[s].host;
      site.title = set.namedSites[s].title;
    } else {
      // Different draws can join to the same host, so one already taken is drawn again. Two sites
      // sharing a host would each make a front page with the same URL.
      do {
        site.title = words.Capitalised(random) + " " + words.Capitalised(random);
        site.host = "www." + std::string(words.Any(random)) + std::string(words.Any(random)) + ".example";
      } while (!hosts.insert(site.host).second);
    }
    site.links.site = "http://" + site.host;
    site.links.styleSheet = "/css/site.css";
    site.links.script = "/js/site.js";
    // Drawn once per site, so that all its pages link to the same six places, as a real menu does.
    for (int p = 0; p < 6; ++p) {
      site.links.paths.push_back("/" + std::string(words.Any(random)) + "/" +
                                 std::string(words.Any(random)) + ".html");
    }
    sites.push_back(std::move(site));
  }
  return sites;
}

// Lists each share as often as its count says and only then shuffles, which keeps the counts exact
// whatever the seed. The pointers lead into set.kinds, so the set must outlive the list.
std::vector<std::pair<Kind, const KindShare*>> ShuffledKinds(const CacheSet& set, Random& random) {
  std::vector<std::pair<Kind, const KindShare*>> order;
  for (const KindShare& share : set.kinds) {
    for (uint32_t i = 0; i < share.count; ++i) order.emplace_back(share.kind, &share);
  }
  // Fisher-Yates from the back: with 5 items the first step picks among slots 0 to 4, the next
  // among 0 to 3. A slot may swap with itself; ruling that out would make some orders impossible.
  for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[random.Below(i)]);
  return order;
}

// The length must be that of the finished body, since text bodies miss the size asked for. The
// max-age is 1 to 48 whole hours, 3600 to 172800 seconds, drawn apart from the entry's expiry
// time. The empty line at the end closes the header block.
std::string Headers(std::string_view type, std::size_t length, Random& random) {
  return "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(type) +
         "\r\nContent-Length: " + std::to_string(length) +
         "\r\nCache-Control: max-age=" + std::to_string(3600 * (1 + random.Below(48))) +
         "\r\nETag: \"" + std::to_string(random.Next() % 1000000007) + "\"\r\n\r\n";
}

std::string PageTitle(const CacheSet& set, const Site& site, Random& random, const Words& words) {
  if (!set.namedSites.empty()) {
    return std::string(kSampleTopics[random.Below(kSampleTopics.size())]) + " - " + site.title;
  }
  return words.Capitalised(random) + " " + std::string(words.Any(random)) + " - " + site.title;
}

// State carried through one generation. GenerateCacheSet fills it by position, so a new or moved
// field must be matched there.
struct Maker {
  const CacheSet& set;
  Random random;
  Words words;
  std::vector<Site> sites;
  std::vector<bool> frontPageMade;
  uint64_t number = 0;

  // Squaring a uniform number in [0, 1) pulls it towards 0: with 400 sites, 0.5 becomes 0.25 and
  // so index 100, which puts half of the picks in the first quarter of the list. There must be at
  // least one site. The index is handed back as well, because FillPage needs it for the front page
  // flag.
  const Site& PickSite(std::size_t& index) {
    const double unit = static_cast<double>(random.Below(1u << 20)) / (1u << 20);
    index = static_cast<std::size_t>(unit * unit * static_cast<double>(sites.size()));
    return sites[index];
  }

  void Fill(Kind kind, const KindShare& share, GeneratedEntry& entry);
  void FillPage(const Site& site, std::size_t siteIndex, std::size_t size, GeneratedEntry& entry);
  void FillPicture(const Site& site, std::size_t size, GeneratedEntry& entry);
};

void Maker::FillPage(const Site& site, std::size_t siteIndex, std::size_t size,
                     GeneratedEntry& entry) {
  std::string path = "/";
  // A site's first page keeps the bare "/". Later ones get a folder and, seven times in eight, a
  // file name ending in the entry number, such as /ven/milo-42.html.
  if (frontPageMade[siteIndex]) {
    path += std::string(words.Any(random)) + "/";
    if (random.Below(8)) path += std::string(words.Any(random)) + "-" + std::to_string(number) + ".html";
  }
  frontPageMade[siteIndex] = true;
  entry.url = site.links.site + path;
  entry.bytes = MakePage(random, words, PageTitle(set, site, random, words), site.links, size);
  entry.headers = Headers("text/html; charset=utf-8", entry.bytes.size(), random);
}

void Maker::FillPicture(const Site& site, std::size_t size, GeneratedEntry& entry) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kPictures = {{
      {".jpg", "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00"},
      {".png", "\x89PNG\r\n\x1A\n"},
      {".gif", "GIF89a"},
  }};
  const auto& [extension, magic] = kPictures[random.Below(kPictures.size())];
  entry.url = site.links.site + "/img/" + std::string(words.Any(random)) + "-" +
              std::to_string(number) + std::string(extension);
  entry.bytes = MakeBinary(random, magic, size);
  // The subtype is the extension without its dot, so .png gives image/png, but .jpg needs its own
  // case because the registered type is image/jpeg.
  entry.headers = Headers(extension == ".jpg" ? "image/jpeg" : "image/" + std::string(extension.substr(1)),
                          size, random);
}

// The caller reuses one entry object, so every field has to be set or cleared here for each kind;
// one left alone would keep the value of the entry before.
void Maker::Fill(Kind kind, const KindShare& share, GeneratedEntry& entry) {
  std::size_t siteIndex = 0;
  const Site& site = PickSite(siteIndex);
  const std::size_t size = random.LogBetween(share.low, share.high);
  // Drawn for pages and pictures too, although they build their own names. Moving the draw into
  // the cases that use it would shift all later draws and change the set.
  const std::string stem = "/" + std::string(words.Any(random)) + "." + std::to_string(number);
  entry.entryType = platform::kNormalCacheEntry;
  switch (kind) {
    case Kind::Page: FillPage(site, siteIndex, size, entry); break;
    case Kind::Picture: FillPicture(site, size, entry); break;
    case Kind::Script:
      entry.url = site.links.site + "/js" + stem + ".js";
      entry.bytes = MakeScript(random, words, size);
      entry.headers = Headers("application/javascript", entry.bytes.size(), random);
      break;
    case Kind::StyleSheet:
      entry.url = site.links.site + "/css" + stem + ".css";
      entry.bytes = MakeStyleSheet(random, words, size);
      entry.headers = Headers("text/css", entry.bytes.size(), random);
      break;
    case Kind::Media:
      entry.url = site.links.site + "/media" + stem + ".mp4";
      // The explicit 12 is needed because the literal starts with zero bytes, at which a plain
      // string_view would end. It is split in two because the f of ftyp would otherwise be read as
      // a further hex digit of \x18.
      entry.bytes = MakeBinary(random, std::string_view("\0\0\0\x18" "ftypmp42", 12), size);
      entry.headers = Headers("video/mp4", size, random);
      break;
    case Kind::Cookie:
      entry.url = "Cookie:visitor@" + site.host + "/s" + std::to_string(number) + "/";
      // Only half of the size goes into the filler, 150 characters for a size of 300, and the
      // other lines come on top.
      entry.bytes = std::string(words.Any(random)) + "\n" + std::to_string(random.Next()) + "\n" +
                    site.host + "/\n1536\n" + std::string(size / 2, 'x') + "\n*\n";
      entry.headers.clear();
      entry.entryType |= platform::kCookieCacheEntry;
      break;
  }
  // Counted back from a fixed time and not from the clock, so that a later run gives the same
  // times. The result lies less than 365 days back, and expiry follows 1 to 60 days after it:
  // changed 100 days back with 30 days to live means expired 70 days before the newest time.
  const uint64_t modified = kNewestTicks - random.Below(365) * kDay - random.Below(kDay);
  entry.lastModified = FromTicks(modified);
  entry.expires = FromTicks(modified + (1 + random.Below(60)) * kDay);
}

}  // namespace

const CacheSet* FindCacheSet(std::string_view name) {
  for (const CacheSet& set : Sets()) {
    if (set.name == name) return &set;
  }
  return nullptr;
}

// Written by hand, so a set added to MakeSets must be named here as well.
std::string_view CacheSetNames() { return "sample | quick | default | pages"; }

// The same entry object is passed each time, so `add` must copy what it wants to keep. Entries
// handed over before a refusal are not taken back.
bool GenerateCacheSet(const CacheSet& set, const std::function<bool(const GeneratedEntry&)>& add) {
  // The vocabulary has a seed of its own, 7 * 31 + 1 = 218 for the sample, and uses up none of the
  // draws meant for sites and entries.
  Maker maker{set, Random(set.seed), Words(set.seed * 31 + 1), {}, {}, 0};
  maker.sites = MakeSites(set, maker.random, maker.words);
  maker.frontPageMade.assign(maker.sites.size(), false);
  GeneratedEntry entry;
  for (const auto& [kind, share] : ShuffledKinds(set, maker.random)) {
    ++maker.number;
    maker.Fill(kind, *share, entry);
    if (!add(entry)) return false;
  }
  return true;
}

}  // namespace tavrolunde::bench
