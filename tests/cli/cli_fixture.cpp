// The fake opener stands first on PATH, so a run that opens the report would
// reach it instead of a real browser.
#include "cli/cli_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "app/settings_store.h"
#include "lang/lookup_text.h"
#include "platform/registry.h"
#include "report/site_report.h"

namespace tavrolunde::testing {

namespace fs = std::filesystem;

// Gives each test a work folder of its own, prepares runs of the program whose environment points
// into it, and compares two profiles' entries. The constructor lays out the tmp and bin folders,
// Setup passes them on as TMPDIR and the front of PATH, and TempFiles and OpenedPages read back
// what a run left there. All of this hangs on work_, which the destructor deletes, so a path from
// Work is good only while the fixture lives.
CliTest::CliTest() {
  std::string pattern = (fs::temp_directory_path() / "tavrolunde-cli-work-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  work_ = pattern;
  fs::create_directories(TempFolder());
  fs::create_directories(work_ + "/bin");
  const std::string opener = work_ + "/bin/xdg-open";
  // "$*" joins the arguments with spaces and >> appends, so two calls leave two lines in the file.
  WriteFileBytes(opener, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" + work_ + "/opened\"\n");
  fs::permissions(opener, fs::perms::owner_all);
}

CliTest::~CliTest() {
  // With an error code, remove_all reports failure without throwing; an exception leaving a
  // destructor would end the whole test program.
  std::error_code ignored;
  fs::remove_all(work_, ignored);
}

ProgramSetup CliTest::Setup(const TestProfile& profile, std::vector<std::string> arguments) const {
  ProgramSetup setup;
  setup.arguments = {"--profile", profile.Folder()};
  setup.arguments.insert(setup.arguments.end(), arguments.begin(), arguments.end());
  setup.environment["TMPDIR"] = TempFolder();
  const char* path = getenv("PATH");
  // getenv returns null when PATH is unset, and a null pointer must not be appended to a string.
  setup.environment["PATH"] = work_ + "/bin:" + (path ? path : "/usr/bin:/bin");
  return setup;
}

ProgramResult CliTest::Run(const TestProfile& profile, std::vector<std::string> arguments) const {
  return RunToEnd(Setup(profile, std::move(arguments)));
}

std::vector<std::string> CliTest::TempFiles() const {
  std::vector<std::string> names;
  // The iterator does not descend into subfolders and gives no fixed order, so callers must not
  // rely on the order of the names.
  for (const auto& item : fs::directory_iterator(TempFolder())) {
    names.push_back(item.path().filename().string());
  }
  return names;
}

std::string CliTest::OpenedPages() const { return ReadFileBytes(work_ + "/opened"); }

std::string CliTest::CheckArchive(const std::string& path) {
  const ProgramResult result = RunPython(kArchiveCheck, {path});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return result.out;
}

std::string EnglishText(const std::string& key) {
  return lang::LookupText(std::string(TAVROLUNDE_BINARY_DIR) + "/", "english.lng", key);
}

void UseKeyTexts(const TestProfile& profile) {
  const auto registry = platform::OpenRegistry(profile.Profile());
  app::SaveTextSetting(*registry, app::kSettingsKey, app::kLanguageSetting, "keys-only.lng");
}

namespace {
std::vector<platform::CacheEntryInfo> EntriesWithoutReport(TestProfile& profile) {
  std::vector<platform::CacheEntryInfo> entries = profile.Entries();
  std::erase_if(entries, [](const auto& entry) { return entry.url == report::ReportUrl; });
  return entries;
}
}  // namespace

void ExpectSameEntries(TestProfile& from, TestProfile& to) {
  const auto expected = EntriesWithoutReport(from);
  const auto actual = EntriesWithoutReport(to);
  // Leaves the function on a mismatch, so the loop below never indexes past the end of the shorter
  // list. Entries are paired by position, so a different order fails too.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].url);
    EXPECT_EQ(actual[i].url, expected[i].url);
    EXPECT_EQ(actual[i].entryType, expected[i].entryType);
    EXPECT_EQ(actual[i].headers, expected[i].headers);
    EXPECT_EQ(actual[i].lastModified, expected[i].lastModified);
    EXPECT_EQ(actual[i].expires, expected[i].expires);
    EXPECT_EQ(ReadFileBytes(actual[i].localFileName), ReadFileBytes(expected[i].localFileName));
  }
}

}  // namespace tavrolunde::testing
