// A whole move through the console: export from one profile, import into
// another, entries identical. Options typed on the command line hold for one
// run only; the stored ones decide the rest, so a first run writes no report.
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/job_control.h"
#include "app/settings_store.h"
#include "cli/cli_fixture.h"
#include "platform/registry.h"
#include "report/site_report.h"

namespace tavrolunde::testing {
namespace {

constexpr FileTime kModified{0x89ABCDEF, 0x01D9A000};
constexpr FileTime kExpires{0x12345678, 0x01DA0000};

class TransferTest : public CliTest {
 protected:
  void SetUp() override {
    source_.AddEntry("http://example.org/index.html",
                     "<html><head><title>Example home</title></head><body>hi</body></html>",
                     platform::kNormalCacheEntry,
                     "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n", kModified, kExpires);
    source_.AddEntry("https://example.org/logo.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10),
                     platform::kNormalCacheEntry, "HTTP/1.1 200 OK\r\n\r\n", kModified, {});
    source_.AddEntry("Cookie:user@example.org/", "session=1\n", platform::kCookieCacheEntry, "",
                     {}, kExpires);
  }

  std::string Export() {
    const std::string archive = Work("cache.zip");
    const ProgramResult result = Run(source_, {"export", archive});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Exported 3 entries to " + archive + "\n");
    return archive;
  }

  FolderProfile source_;
  FolderProfile target_;
};

TEST_F(TransferTest, ExportThenImportIntoAnotherProfileGivesIdenticalEntries) {
  const std::string archive = Export();
  EXPECT_EQ(CheckArchive(archive), "None tavrolunde_index.dat v003 3 3\n");

  const ProgramResult result = Run(target_, {"import", archive});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  ExpectSameEntries(source_, target_);
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(TransferTest, FirstRunWritesNoReportAndStoresNothing) {
  const std::string archive = Export();
  const ProgramResult result = Run(target_, {"import", archive, "--show-all-urls"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "Restored 3 entries from " + archive + "\n");
  platform::CacheEntryInfo entry;
  EXPECT_EQ(target_.cache().Lookup(report::ReportUrl, entry), platform::LookupResult::Absent);
  // Command-line options are for one run: no settings file appears.
  EXPECT_FALSE(std::filesystem::exists(target_.Paths().settingsFile));
  EXPECT_FALSE(std::filesystem::exists(source_.Paths().settingsFile));
}

TEST_F(TransferTest, ReportIsWrittenAndItsPathPrintedButOpenedOnlyWithOpen) {
  const std::string archive = Export();
  const ProgramResult result = Run(target_, {"import", archive, "--report"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  platform::CacheEntryInfo entry;
  ASSERT_EQ(target_.cache().Lookup(report::ReportUrl, entry), platform::LookupResult::Found);
  // The report printed is the copy kept under a stable name in the profile.
  const std::string kept = target_.Profile().folder + "/reports/site-report.htm";
  EXPECT_EQ(result.out, "Restored 3 entries from " + archive + "\nReport: " + kept + "\n");
  const std::string first = ReadFileBytes(kept);
  EXPECT_EQ(first, ReadFileBytes(entry.localFileName));
  EXPECT_NE(first.find("example.org"), std::string::npos);

  const ProgramResult opened = Run(target_, {"import", archive, "--report", "--open"});
  ASSERT_EQ(opened.exitCode, 0) << opened.err;
  // The opener runs on its own after the program ends; only the second run
  // may have started it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (OpenedPages().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(target_.cache().Lookup(report::ReportUrl, entry), platform::LookupResult::Found);
  EXPECT_EQ(opened.out, "Restored 0 entries from " + archive +
                           ", kept 3 that the cache held as new or newer\nReport: " + kept + "\n");
  EXPECT_EQ(OpenedPages(), "file://" + entry.localFileName + "\n");
  // The newest replaced the first, which is kept as the previous one.
  EXPECT_EQ(ReadFileBytes(kept), ReadFileBytes(entry.localFileName));
  EXPECT_EQ(ReadFileBytes(target_.Profile().folder + "/reports/site-report-previous.htm"), first);
}

// The report an import wrote is no cache content: exporting that cache again
// takes what was restored, not one entry more.
TEST_F(TransferTest, ReportIsNotExportedAgain) {
  const std::string archive = Export();
  ASSERT_EQ(Run(target_, {"import", archive, "--report"}).exitCode, 0);
  platform::CacheEntryInfo entry;
  ASSERT_EQ(target_.cache().Lookup(report::ReportUrl, entry), platform::LookupResult::Found);
  const std::string again = Work("again.zip");
  const ProgramResult exported = Run(target_, {"export", again});
  EXPECT_EQ(exported.exitCode, 0) << exported.err;
  EXPECT_EQ(exported.out, "Exported 3 entries to " + again + "\n");
  EXPECT_EQ(CheckArchive(again), "None tavrolunde_index.dat v003 3 3\n");
}

// The result lines speak the language the window would start in.
TEST_F(TransferTest, ResultLinesFollowTheStoredLanguage) {
  const std::string archive = Export();
  for (FolderProfile* profile : {&source_, &target_}) {
    const auto registry = platform::OpenRegistry(profile->Profile());
    app::SaveTextSetting(*registry, app::kSettingsKey, app::kLanguageSetting, "german.lng");
  }
  const ProgramResult exported = Run(source_, {"export", archive, "--yes"});
  EXPECT_EQ(exported.exitCode, 0) << exported.err;
  EXPECT_EQ(exported.out, "3 Einträge nach " + archive + " exportiert\n");

  ASSERT_EQ(Run(target_, {"import", archive}).exitCode, 0);
  const ProgramResult again = Run(target_, {"import", archive, "--report"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  platform::CacheEntryInfo entry;
  ASSERT_EQ(target_.cache().Lookup(report::ReportUrl, entry), platform::LookupResult::Found);
  EXPECT_EQ(again.out, "0 Einträge aus " + archive +
                           " wiederhergestellt, 3 behalten, die der Cache gleich neu oder neuer "
                           "hatte\nBericht: " + target_.Profile().folder + "/reports/site-report.htm\n");
}

TEST_F(TransferTest, StoredOptionsApplyUnlessTheCommandLineSaysOtherwise) {
  const std::string archive = Export();
  {
    const auto registry = platform::OpenRegistry(target_.Profile());
    app::SaveNumberSetting(*registry, app::kSettingsKey, "DontGenerateList", 0);
  }
  const std::string settings = ReadFileBytes(target_.Paths().settingsFile);

  const ProgramResult stored = Run(target_, {"import", archive});
  EXPECT_EQ(stored.exitCode, 0) << stored.err;
  EXPECT_NE(stored.out.find("\nReport: "), std::string::npos) << stored.out;

  const ProgramResult overridden = Run(target_, {"import", archive, "--no-report"});
  EXPECT_EQ(overridden.exitCode, 0) << overridden.err;
  EXPECT_EQ(overridden.out.find("Report: "), std::string::npos) << overridden.out;
  EXPECT_EQ(ReadFileBytes(target_.Paths().settingsFile), settings);
}

// The window's stored power-off belongs to the window: a console run powers
// off only with --shut-down. A fake systemctl, the only program on PATH, records
// what would have happened; without it nothing could be found to run at all.
TEST_F(TransferTest, OnlyShutDownPowersOffAfterAConsoleRun) {
  {
    const auto registry = platform::OpenRegistry(source_.Profile());
    app::SaveNumberSetting(*registry, app::kSettingsKey, "Shut down Windows when done", 8);
  }
  const std::string fakeFolder = Work("fake-bin");
  const std::string calls = Work("systemctl-calls");
  std::filesystem::create_directories(fakeFolder);
  WriteFileBytes(fakeFolder + "/systemctl", "#!/bin/sh\necho \"$@\" >> '" + calls + "'\n");
  std::filesystem::permissions(fakeFolder + "/systemctl", std::filesystem::perms::owner_all);
  const auto fakeSetup = [&](std::vector<std::string> arguments) {
    ProgramSetup setup = Setup(source_, std::move(arguments));
    setup.environment["PATH"] = fakeFolder;
    setup.environment["TAVROLUNDE_NO_POWEROFF"] = std::nullopt;
    setup.environment[app::kCountdownVariable] = "1";
    return setup;
  };
  const auto runWithFake = [&](std::vector<std::string> arguments) {
    return RunToEnd(fakeSetup(std::move(arguments)));
  };
  const std::string note = "Note: --shut-down is given, so the machine is powered off when the job ends\n";

  const ProgramResult stored = runWithFake({"export", Work("a.zip"), "--quiet"});
  EXPECT_EQ(stored.exitCode, 0) << stored.err;
  EXPECT_EQ(stored.out + stored.err, "");  // --quiet: nothing but errors

  // A job that never began (its archive cannot be made) leaves the machine on.
  const ProgramResult failed = runWithFake({"export", Work("no/such/c.zip"), "--shut-down"});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.err.rfind(note, 0), 0u) << failed.err;

  // The countdown, cancelled with Ctrl-C: the job's own result stands.
  {
    ProgramSetup setup = fakeSetup({"export", Work("d.zip"), "--shut-down"});
    setup.environment[app::kCountdownVariable] = std::nullopt;
    setup.onTerminal = true;
    RunningProgram program(setup);
    program.TerminalOutput("Ctrl-C cancels it.");
    program.Interrupt();
    const ProgramResult cancelled = program.Wait();
    EXPECT_EQ(cancelled.exitCode, 0);
    EXPECT_NE(program.TerminalOutput().find(
                  "Shut down: The computer shuts down in 30 seconds. Ctrl-C cancels it."),
              std::string::npos);
    EXPECT_NE(program.TerminalOutput().find("The shutdown was cancelled."), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(calls));

  // --quiet does not silence the notice nor the countdown.
  const ProgramResult asked = runWithFake({"export", Work("b.zip"), "--shut-down", "--quiet"});
  EXPECT_EQ(asked.exitCode, 0) << asked.err;
  EXPECT_EQ(asked.err, note + "Shut down: The computer shuts down in 1 seconds. Ctrl-C cancels it.\n");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(calls) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(ReadFileBytes(calls), "poweroff\n");
}

TEST_F(TransferTest, ProfileComesFromTheEnvironmentWithoutProfileOption) {
  const std::string archive = Work("env.zip");
  ProgramSetup setup;
  setup.arguments = {"export", archive};
  setup.environment["TAVROLUNDE_PROFILE"] = source_.Folder();
  setup.environment["TMPDIR"] = TempFolder();
  const ProgramResult result = RunToEnd(setup);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(CheckArchive(archive), "None tavrolunde_index.dat v003 3 3\n");
}

TEST_F(TransferTest, SizePrintsTheTransferablePartOfTheCache) {
  FolderProfile profile;
  EXPECT_EQ(Run(profile, {"size"}).out, "Cache size = 0.00 MB\n");
  profile.AddEntry("http://example.org/a", std::string(512 * 1024, 'a'));
  profile.AddEntry("https://example.org/b", std::string(512 * 1024, 'b'));
  profile.AddEntry("ftp://example.org/c", std::string(512 * 1024, 'c'));  // not transferable
  const ProgramResult result = Run(profile, {"size"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "Cache size = 1.00 MB\n");
}

}  // namespace
}  // namespace tavrolunde::testing
