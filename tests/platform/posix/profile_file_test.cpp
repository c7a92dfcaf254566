// The Linux reader of profile files against the measured rules. Its cases of
// other code pages differ on purpose: Linux's code page is UTF-8, so UTF-8
// text keeps its bytes after the BOM and UTF-16 text comes back as UTF-8.
#include "platform/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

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
    {"41_utf8_bom", "\xEF\xBB\xBF[S]\r\nK=\xC3\xA4\xE2\x82\xAC\r\n", "S", "K", kBuf,
     "\xC3\xA4\xE2\x82\xAC", true},
    {"42_utf8_no_bom", "[S]\r\nK=\xC3\xA4\xE2\x82\xAC\r\n", "S", "K", kBuf, "\xC3\xA4\xE2\x82\xAC",
     true},
    {"43_utf16le_bom", Utf16Le("[S]\r\nK=\xE4 wide\r\n"), "S", "K", kBuf, "\xC3\xA4 wide", true},
    {"x1_utf16be_bom", "\xFE\xFF"s + "\0[\0S\0]\0\n\0K\0=\0\xE4"s, "S", "K", kBuf, "\xC3\xA4",
     true},
    {"x2_utf16_surrogate_pair", Utf16Le("[S]\nK=") + "\x3D\xD8\x00\xDE"s, "S", "K", kBuf,
     "\xF0\x9F\x98\x80", true},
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

// A language file that is a pipe, a link or far too large reads as missing.
TEST(ProfileFile, OnlyAPlainFileOfSensibleSizeIsRead) {
  testing::ScratchFolder folder;
  const std::string real = folder / "real.lng";
  testing::WriteFileBytes(real, "[S]\nK=value\n");
  const std::string fifo = folder / "fifo.lng", link = folder / "link.lng", huge = folder / "huge.lng";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink(real, link);
  testing::WriteFileBytes(huge, "[S]\nK=value\n" + std::string(2 << 20, ' '));
  EXPECT_EQ(GetProfileString(real, "S", "K", "default", 100), "value");
  for (const std::string& path : {fifo, link, huge}) {
    EXPECT_EQ(GetProfileString(path, "S", "K", "default", 100), "default") << path;
  }
}

}  // namespace
}  // namespace tavrolunde::platform
