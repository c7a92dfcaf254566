// Local file names of the URL cache: the last path segment of the URL, made
// safe and numbered "[n]" from 1 before the extension, or 8 random characters
// when nothing usable is left. URLs come from imported archives, so a table of
// hostile ones checks that every file lands inside the store whatever the URL.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "platform/posix/cache_test_support.h"
#include "platform/file.h"
#include "platform/posix/cache_file_name.h"
#include "support/scratch.h"
#include "platform/posix/stores.h"
#include "platform/url_cache.h"

namespace tavrolunde::platform {
namespace {

using namespace std::string_literals;
using testing::InsideStore;
using testing::ScratchFolder;

// Opens a URL cache in a scratch folder, lets Create choose a local file for a URL, and checks the
// file's name and place. Each row of a table goes through Create, Commit and Lookup in that order,
// and the entry found must name the file that Create returned. Two more tests call Create
// repeatedly on one cache, to follow the counters in each folder and to see what happens when they
// run out.
constexpr const char* kRandom = "[0-9A-Z]{8}";

struct NameCase {
  const char* label;
  std::string url;
  // Empty means that the URL's own extension is used; otherwise this one replaces it, with or
  // without a leading dot.
  std::string extension;
  std::string namePattern;  // regex over the file name
};

// googletest finds this by argument-dependent lookup and prints the label in place of the struct's
// raw bytes.
void PrintTo(const NameCase& item, std::ostream* out) { *out << item.label; }

// Must stay above kNameCases, which copies it: both are initialised at run time, in the order of
// their definitions.
const std::string kLongSegment(9991, 'a');

// The query is cut before the extension is sought, so "x.php?q=1&r=a.b" yields "x[1].php". Percent
// escapes are not decoded: "..%2F..%2Fx" splits at its last dot into "..%2F." and "%2Fx", the
// leading dots become "_", and the result is "__%2F.[1].%2Fx". An empty stem is replaced by random
// characters, as for ".bashrc". Stems are cut to 120 characters and a given extension to 16, while
// 40 characters after a URL's last dot are too many for an extension and stay in the stem.
const NameCase kNameCases[] = {
    {"plain", "http://h/index.html", "", "index\\[1\\]\\.html"},
    {"given_extension_replaces", "http://h/index.html", "htm", "index\\[1\\]\\.htm"},
    {"given_extension_dot", "http://h/index.html", ".htm", "index\\[1\\]\\.htm"},
    {"folder_url", "http://h/dir/", "", kRandom},
    {"host_only_slash", "http://h/", "", kRandom},
    {"host_only", "http://h", "", kRandom},
    {"inner_dots", "http://h/a.b.c", "", "a\\.b\\[1\\]\\.c"},
    {"query_dropped", "http://h/x?q=1&r=2", "", "x\\[1\\]"},
    {"query_with_dots", "http://h/x.php?q=1&r=a.b", "", "x\\[1\\]\\.php"},
    {"fragment_dropped", "http://h/a#frag.png", "", "a\\[1\\]"},
    {"percent_kept", "https://h/%41%42.css", "", "%41%42\\[1\\]\\.css"},
    {"reserved_characters", "http://h/a<b>c:d\"e|f*g.txt", "", "a_b_c_d_e_f_g\\[1\\]\\.txt"},
    {"spaces_kept", "http://h/sp ace%20x.gif", "", "sp ace%20x\\[1\\]\\.gif"},
    {"double_extension", "http://h/dir/sub/file.tar.gz", "", "file\\.tar\\[1\\]\\.gz"},
    {"file_url", "file:///C:/x/y.txt", "", "y\\[1\\]\\.txt"},
    {"cookie", "Cookie:user@host/path", "", "path\\[1\\]"},
    {"cookie_root", "Cookie:user@host/", "", kRandom},
    {"visited", "Visited: user@http://h/index.html", "", "index\\[1\\]\\.html"},
    {"empty_url", "", "", kRandom},
    {"utf8_kept", "http://h/\xC3\xA4.txt", "", "\xC3\xA4\\[1\\]\\.txt"},
    // Hostile.
    {"dot_dot_segments", "http://h/../../etc/passwd", "", "passwd\\[1\\]"},
    {"dot_dot_last", "http://h/a/..", "", "_\\[1\\]"},
    {"dot_last", "http://h/a/.", "", kRandom},
    {"hidden_name", "http://h/.bashrc", "", kRandom + "\\.bashrc"s},
    {"backslashes", "http://h/a\\..\\..\\x.txt", "", "x\\[1\\]\\.txt"},
    {"encoded_separators", "http://h/..%2F..%2Fx", "", "__%2F\\.\\[1\\]\\.%2Fx"},
    {"nul_byte", "http://h/a\0b.txt"s, "", "a_b\\[1\\]\\.txt"},
    {"control_bytes", "http://h/a\x01\x1f\x7f.txt", "", "a___\\[1\\]\\.txt"},
    {"newline_only", "http://h/\n", "", "_\\[1\\]"},
    {"invalid_utf8", "http://h/\xFF\xC3.txt", "", "__\\[1\\]\\.txt"},
    {"long_segment", "http://h/" + kLongSegment, "", "a{120}\\[1\\]"},
    {"long_dots", "http://h/" + std::string(9991, '.'), "", "_{120}\\[1\\]"},
    {"long_slashes", "http://h/" + std::string(9991, '/'), "", kRandom},
    {"long_extension_is_stem", "http://h/f." + std::string(40, 'e'), "", "f\\.e{40}\\[1\\]"},
    {"hostile_extension", "http://h/x", "../../evil", "x\\[1\\]\\._\\.\\._evil"},
    {"extension_cut", "http://h/x", std::string(100, 'e'), "x\\[1\\]\\.e{16}"},
    {"cookie_escape", "Cookie:user@host/../../x", "", "x\\[1\\]"},
    {"scheme_like_junk", "a b://h/../y.js", "", "y\\[1\\]\\.js"},
};

class CacheFileNames : public ::testing::TestWithParam<NameCase> {
 protected:
  ScratchFolder folder_;
};

TEST_P(CacheFileNames, StaySafeAndInsideTheStore) {
  const NameCase& item = GetParam();
  const std::string store = folder_ / "urlcache/";
  auto cache = OpenUrlCacheFolder(store);
  std::string local;
  ASSERT_TRUE(cache->Create(item.url, 0, item.extension, local));
  EXPECT_TRUE(InsideStore(store, local)) << local;
  EXPECT_EQ(FileSize(local), 0);
  const std::string name = local.substr(local.rfind('/') + 1);
  // Leaves room above the cuts: a stem of 120, "[255]", a dot and an extension of 16 make 142
  // bytes.
  EXPECT_LE(name.size(), 160u);
  EXPECT_TRUE(std::regex_match(name, std::regex(item.namePattern))) << "name: " << name;
  const bool cookie = item.url.starts_with("Cookie:");
  // Comparing the two flags checks both directions: cookies go to their own folder, and no other
  // URL lands there.
  EXPECT_EQ(local.find("/cookies/") != std::string::npos, cookie) << local;

  // What Create hands out, Commit takes, and the entry names that file.
  CommitRequest request;
  request.url = item.url;
  request.localFileName = local;
  ASSERT_TRUE(cache->Commit(request));
  CacheEntryInfo entry;
  ASSERT_EQ(cache->Lookup(item.url, entry), LookupResult::Found);
  EXPECT_EQ(entry.localFileName, local);
}

// Labels become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Urls, CacheFileNames, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(CacheFileNames, RepeatedUrlsCountUpFromOneInEachFolder) {
  ScratchFolder folder;
  auto cache = OpenUrlCacheFolder(folder / "urlcache");
  std::set<std::string> paths;
  std::map<std::string, std::set<int>> countersByFolder;
  for (int i = 0; i < 300; ++i) {
    std::string local;
    // The changing query makes 300 different URLs that all reduce to the same "index.html", so
    // only folder and counter can keep the files apart.
    ASSERT_TRUE(cache->Create("http://h/index.html?v=" + std::to_string(i), 0, "", local));
    EXPECT_TRUE(paths.insert(local).second) << local;
    std::smatch match;
    ASSERT_TRUE(
        std::regex_search(local, match, std::regex("/([0-9A-Z]{8})/index\\[(\\d+)\\]\\.html$")))
        << local;
    // match[1] is the folder and match[2] the counter. Both point into local, which has to stay
    // unchanged until they are read.
    countersByFolder[match[1]].insert(std::stoi(match[2]));
  }
  EXPECT_EQ(countersByFolder.size(), 4u);  // the four content folders
  for (const auto& [name, counters] : countersByFolder) {
    // Each folder uses 1, 2, 3, ... without gaps.
    EXPECT_EQ(*counters.begin(), 1) << name;
    // The set holds distinct numbers from 1 up, so its largest equals its size only when none is
    // skipped: {1, 2, 4} has size 3 but ends in 4.
    EXPECT_EQ(*counters.rbegin(), static_cast<int>(counters.size())) << name;
  }
}

TEST(CacheFileNames, AfterTheLastCounterRandomCharactersFollowTheStem) {
  ScratchFolder folder;
  auto cache = OpenUrlCacheFolder(folder / "urlcache");
  // Cookies share one folder, so its counters run out after 255 names.
  std::set<std::string> paths;
  // Repeats one URL without committing it, so each call must avoid the files that earlier calls
  // created. The last five calls come after the counters are used up.
  for (int i = 0; i < cache_names::kLastCounter + 5; ++i) {
    std::string local;
    ASSERT_TRUE(cache->Create("Cookie:u@h/c.txt", 0, "", local));
    ASSERT_TRUE(paths.insert(local).second);
    // i starts at 0, so the first kLastCounter calls use the counters and the call with i equal to
    // kLastCounter is the first without one. Its name has no brackets: "c", eight random
    // characters, ".txt".
    if (i >= cache_names::kLastCounter) {
      EXPECT_TRUE(std::regex_search(local, std::regex("/c[0-9A-Z]{8}\\.txt$"))) << local;
    }
  }
}

}  // namespace
}  // namespace tavrolunde::platform
