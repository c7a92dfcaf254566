// GetPrivateProfileStringA under Wine against the rules measured on Windows,
// through the port that the language lookup uses. The code page is Wine's
// ANSI code page for the runner's C.UTF-8 locale, 1252: a file with a
// byte-order mark is converted to it, one without is returned byte for byte.
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/profile_file_cases.h"
#include "support/scratch.h"

namespace tavrolunde::platform {
namespace {

using namespace profile_cases;

std::vector<ProfileCase> Cases() {
  std::vector<ProfileCase> cases = CodePageFreeCases();
  cases.insert(cases.end(), {
    {"41_utf8_bom", "\xEF\xBB\xBF[S]\r\nK=\xC3\xA4\xE2\x82\xAC\r\n", "S", "K", kBuf, "\xE4\x80",
     true},
    {"42_utf8_no_bom", "[S]\r\nK=\xC3\xA4\xE2\x82\xAC\r\n", "S", "K", kBuf, "\xC3\xA4\xE2\x82\xAC",
     true},
    {"43_utf16le_bom", Utf16Le("[S]\r\nK=\xE4 wide\r\n"), "S", "K", kBuf, "\xE4 wide", true},
    {"x1_utf16be_bom", "\xFE\xFF"s + "\0[\0S\0]\0\n\0K\0=\0\xE4"s, "S", "K", kBuf, "\xE4", true},
    // A character beyond the code page becomes one "?" per UTF-16 unit.
    {"x2_utf16_surrogate_pair", Utf16Le("[S]\nK=") + "\x3D\xD8\x00\xDE"s, "S", "K", kBuf, "??",
     true},
  });
  return cases;
}

class ProfileFileCase : public ::testing::TestWithParam<ProfileCase> {
 protected:
  testing::ScratchFolder folder_;
};

TEST_P(ProfileFileCase, ReadsLikeTheWindowsReader) { ExpectReadAsMeasured(GetParam(), folder_.Path()); }

INSTANTIATE_TEST_SUITE_P(MeasuredRules, ProfileFileCase, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileFile, MissingFileGivesTheDefaultAndFileNotFound) {
  testing::ScratchFolder folder;
  ExpectMissingFileGivesTheDefault(folder.Path());
}

}  // namespace
}  // namespace tavrolunde::platform
