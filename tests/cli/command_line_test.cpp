// The command line: options before or after the command, each command taking
// only its own options, and only the options typed set for the run, so that
// the stored setting decides when neither --report nor --no-report is typed.
#include "ui/console/command_line.h"

#include <gtest/gtest.h>

#include "session/control_ids.h"

namespace tavrolunde::console {
namespace {

// Feeds argument lists to ParseCommandLine and checks the outcome from two tables. Rows of
// accepted lines carry a whole expected CommandLine, built by Expect and adjusted by With, which
// ExpectEqual compares field by field. Rows of refused lines carry only the exact error text. The
// rows share no state, so one can be added or moved without touching the others.
struct Understood {
  std::vector<std::string> arguments;
  CommandLine expected;
};

// Starts from a default CommandLine, so a row names only what differs from the defaults, and a
// field the parser sets without cause shows up as a mismatch.
CommandLine Expect(Command command, std::string archive = "") {
  CommandLine commandLine;
  commandLine.command = command;
  commandLine.archive = std::move(archive);
  return commandLine;
}

// Works on its own copy and returns it, so calls can wrap Expect inside a table row. The change is
// a plain function pointer, which accepts only lambdas without captures.
CommandLine With(CommandLine commandLine, void (*change)(CommandLine&)) {
  change(commandLine);
  return commandLine;
}

// A field added to CommandLine has to be added here as well, or the accepted rows pass whatever
// the parser puts in it.
void ExpectEqual(const CommandLine& actual, const CommandLine& expected) {
  EXPECT_EQ(actual.command, expected.command);
  EXPECT_EQ(actual.archive, expected.archive);
  EXPECT_EQ(actual.profile, expected.profile);
  EXPECT_EQ(actual.cache, expected.cache);
  EXPECT_EQ(actual.yes, expected.yes);
  // The options are compared as a whole: an entry for an option nobody typed fails just as a
  // missing entry does.
  EXPECT_EQ(actual.options, expected.options);
  EXPECT_EQ(actual.open, expected.open);
  EXPECT_EQ(actual.quiet, expected.quiet);
  EXPECT_EQ(actual.shutDown, expected.shutDown);
}

TEST(CommandLineTest, UnderstoodCommands) {
  // Without a command the window is meant, with or without --profile. After "--" a leading dash
  // belongs to the path, so "-odd.zip" is an archive. Values are accepted both as "--profile /p"
  // and "--profile=/p".
  const Understood cases[] = {
      {{}, Expect(Command::Window)},
      {{"--profile", "/p"}, With(Expect(Command::Window), [](CommandLine& c) { c.profile = "/p"; })},
      {{"--profile=/p", "size"}, With(Expect(Command::Size), [](CommandLine& c) { c.profile = "/p"; })},
      {{"export", "a.zip"}, Expect(Command::Export, "a.zip")},
      {{"--yes", "export", "a.zip"},
       With(Expect(Command::Export, "a.zip"), [](CommandLine& c) { c.yes = true; })},
      {{"export", "--", "-odd.zip"}, Expect(Command::Export, "-odd.zip")},
      {{"import", "a.zip"}, Expect(Command::Import, "a.zip")},
      {{"import", "a.zip", "--no-report"},
       With(Expect(Command::Import, "a.zip"),
            [](CommandLine& c) { c.options[ids::kCmdDontGenerateList] = true; })},
      {{"import", "--report", "a.zip", "--show-all-urls", "--system-colors", "--open"},
       With(Expect(Command::Import, "a.zip"),
            [](CommandLine& c) {
              // A typed --report is stored as false under kCmdDontGenerateList, which is not the
              // same as no entry: {"import", "a.zip"} expects no entry at all, while --no-report
              // expects true.
              c.options = {{ids::kCmdDontGenerateList, false},
                           {ids::kCmdShowAllUrls, true},
                           {ids::kCmdUseSystemColors, true}};
              // --open has a field of its own and does not appear among the options.
              c.open = true;
            })},
      {{"export", "a.zip", "--quiet", "--shut-down"},
       With(Expect(Command::Export, "a.zip"), [](CommandLine& c) { c.quiet = c.shutDown = true; })},
      {{"-q", "import", "a.zip"}, With(Expect(Command::Import, "a.zip"), [](CommandLine& c) { c.quiet = true; })},
      {{"size"}, Expect(Command::Size)},
      {{"caches"}, Expect(Command::Caches)},
      {{"--cache", "chromium", "size"}, With(Expect(Command::Size), [](CommandLine& c) { c.cache = "chromium"; })},
      {{"export", "a.zip", "--cache=/c/Cache_Data"},
       With(Expect(Command::Export, "a.zip"), [](CommandLine& c) { c.cache = "/c/Cache_Data"; })},
      {{"import", "--cache", "brave:Profile 1", "a.zip"},
       With(Expect(Command::Import, "a.zip"), [](CommandLine& c) { c.cache = "brave:Profile 1"; })},
      {{"list", "a.zip"}, Expect(Command::List, "a.zip")},
      {{"test", "--", "-odd.zip"}, Expect(Command::Test, "-odd.zip")},
      {{"test", "a.zip", "-q"}, With(Expect(Command::Test, "a.zip"), [](CommandLine& c) { c.quiet = true; })},
      {{"--version"}, Expect(Command::Version)},
      // Help wins over whatever else was typed, but keeps the profile to show.
      {{"export", "--help"}, Expect(Command::Help)},
      {{"--profile", "/p", "-h"}, With(Expect(Command::Help), [](CommandLine& c) { c.profile = "/p"; })},
  };
  for (const Understood& understood : cases) {
    std::string typed;
    // Only labels a failure: {"import", "a.zip"} becomes "import a.zip ". Arguments are not
    // quoted, so "brave:Profile 1" looks like two words in the trace.
    for (const std::string& argument : understood.arguments) typed += argument + " ";
    SCOPED_TRACE(typed);
    const ParseResult result = ParseCommandLine(understood.arguments);
    // Checked before the fields, so a line refused by mistake shows its reason ahead of the
    // mismatches that follow from it.
    EXPECT_EQ(result.error, "");
    ExpectEqual(result.commandLine, understood.expected);
  }
}

// Holds no expected CommandLine, since a refused line is judged by its message alone.
struct Refused {
  std::vector<std::string> arguments;
  const char* error;
};

TEST(CommandLineTest, WrongUsageIsExplained) {
  // A missing and an empty value get the same message, as "--profile" and "--profile=" show. An
  // empty ARCHIVE differs from a missing one. An option without a command is judged against the
  // window, so {"--quiet"} fails there. --version objects to another argument on either side of
  // it, hence 'export' in its message.
  const Refused cases[] = {
      {{"export"}, "export needs an ARCHIVE path"},
      {{"import"}, "import needs an ARCHIVE path"},
      {{"export", ""}, "the ARCHIVE path is empty"},
      {{"export", "a.zip", "b.zip"}, "unexpected argument 'b.zip'"},
      {{"export", "-"}, "ARCHIVE must be a file; '-' (standard input or output) is not possible"},
      {{"import", "-"}, "ARCHIVE must be a file; '-' (standard input or output) is not possible"},
      {{"size", "--shut-down"}, "--shut-down does not go with size"},
      {{"--quiet"}, "--quiet does not go with the window"},
      {{"size", "a.zip"}, "unexpected argument 'a.zip'"},
      {{"list"}, "list needs an ARCHIVE path"},
      {{"test", "a.zip", "b.zip"}, "unexpected argument 'b.zip'"},
      {{"test", "-"}, "ARCHIVE must be a file; '-' (standard input or output) is not possible"},
      {{"list", "a.zip", "--quiet"}, "--quiet does not go with list"},
      {{"test", "a.zip", "--yes"}, "--yes does not go with test"},
      {{"copy", "a.zip"}, "unknown command 'copy'"},
      {{"--version", "extra"}, "--version takes no argument ('extra')"},
      {{"export", "--version"}, "--version takes no argument ('export')"},
      {{"--force"}, "unknown option '--force'"},
      {{"--profile"}, "--profile needs a folder"},
      {{"--profile="}, "--profile needs a folder"},
      {{"--yes"}, "--yes does not go with the window"},
      {{"--cache"}, "--cache needs a name or folder"},
      {{"size", "--cache="}, "--cache needs a name or folder"},
      {{"--cache", "chromium"}, "--cache does not go with the window"},
      {{"list", "a.zip", "--cache", "chromium"}, "--cache does not go with list"},
      {{"caches", "--cache", "chromium"}, "--cache does not go with caches"},
      {{"caches", "x"}, "unexpected argument 'x'"},
      {{"size", "--yes"}, "--yes does not go with size"},
      {{"import", "a.zip", "--yes"}, "--yes does not go with import"},
      {{"export", "a.zip", "--report"}, "--report does not go with export"},
      {{"export", "a.zip", "--open"}, "--open does not go with export"},
      {{"import", "a.zip", "--report", "--no-report"},
       "--report and --no-report contradict each other"},
      {{"import", "a.zip", "--open", "--no-report"},
       "--open needs a report, but --no-report was given"},
  };
  for (const Refused& refused : cases) {
    // Some rows share a message, such as the two for --profile, so the trace narrows a failure
    // down to those rows but not always to one.
    SCOPED_TRACE(refused.error);
    // The texts must match exactly, so rewording a message in the parser means changing its rows
    // here.
    EXPECT_EQ(ParseCommandLine(refused.arguments).error, refused.error);
  }
}

}  // namespace
}  // namespace tavrolunde::console
