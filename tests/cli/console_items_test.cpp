// The console's promises that users met broken: a write error on standard
// output fails the run, `test --quiet` answers by its exit status alone,
// `--version` takes no argument, an import into a new profile folder that
// fails leaves no folder behind, and `--open` with a relative profile folder
// hands the browser an absolute file URL: they share one shape, a command run
// as a user types it, judged by its exit status and output. An import that
// ends on a damaged index still says what it restored and where its report is.
#include <filesystem>
#include <functional>

#include "cli/cli_fixture.h"

namespace tavrolunde::testing {
namespace {

namespace fs = std::filesystem;

// Python: copies the archive argv[1] to argv[2] with its index counting one
// record more than it holds.
constexpr const char* kCountOneMore = R"(
import struct, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    entries = [(i.filename, z.read(i)) for i in z.infolist()]
name, index = entries[-1]
count = struct.unpack('<I', index[4:8])[0]
entries[-1] = (name, index[:4] + struct.pack('<I', count + 1) + index[8:])
with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data in entries:
        z.writestr(name, data)
)";

class ConsoleItemsTest : public CliTest {
 protected:
  ConsoleItemsTest() {
    source_.AddEntry("http://example.org/a.html", "<title>A</title>");
    source_.AddEntry("http://example.org/b.html", "<title>B</title>");
    EXPECT_EQ(Run(source_, {"export", Work("good.zip")}).exitCode, 0);
  }

  // Runs the program through the shell: `shell` is what follows the
  // program's arguments (a redirection), `folder` where it runs.
  ProgramResult RunInShell(std::vector<std::string> arguments, const std::string& shell,
                           const std::string& folder) const {
    ProgramSetup setup = Setup(source_, {});
    setup.arguments = {"-c", "cd \"$0\" && exec \"$@\" " + shell, folder, TAVROLUNDE_EXECUTABLE};
    setup.arguments.insert(setup.arguments.end(), arguments.begin(), arguments.end());
    setup.executable = "/bin/sh";
    return RunToEnd(setup);
  }

  FolderProfile source_;

 public:
  using CliTest::OpenedPages;
  using CliTest::Work;
};

struct ConsoleCase {
  const char* what;
  std::function<std::vector<std::string>(ConsoleItemsTest&)> arguments;
  const char* shell;  // after the arguments, e.g. "> /dev/full"
  int exitStatus;
  std::function<std::string(ConsoleItemsTest&)> out;  // null: not checked
  std::function<std::string(ConsoleItemsTest&)> err;
  std::function<void(ConsoleItemsTest&)> after;  // further checks
};

TEST_F(ConsoleItemsTest, EachCommandEndsAsItPromises) {
  const auto text = [](std::string value) {
    return [value](ConsoleItemsTest&) { return value; };
  };
  const std::string writeError = "tavrolunde: write error on standard output: No space left on device\n";
  const ConsoleCase cases[] = {
      {"list to a full disk", [](ConsoleItemsTest& t) { return std::vector<std::string>{"list", t.Work("good.zip")}; },
       "> /dev/full", 1, nullptr, text(writeError), nullptr},
      {"help to a full disk", [](ConsoleItemsTest&) { return std::vector<std::string>{"--help"}; },
       "> /dev/full", 1, nullptr, text(writeError), nullptr},
      {"test --quiet of a sound archive",
       [](ConsoleItemsTest& t) { return std::vector<std::string>{"test", "-q", t.Work("good.zip")}; }, "", 0,
       text(""), text(""), nullptr},
      {"test --quiet of a missing archive",
       [](ConsoleItemsTest& t) { return std::vector<std::string>{"test", "--quiet", t.Work("none.zip")}; }, "", 1,
       text(""), nullptr, nullptr},
      {"--version with an argument", [](ConsoleItemsTest&) { return std::vector<std::string>{"--version", "extra"}; },
       "", 2, text(""),
       text("tavrolunde: --version takes no argument ('extra')\nTry 'tavrolunde --help'.\n"), nullptr},
      {"a failed import into a new profile folder",
       [](ConsoleItemsTest& t) {
         return std::vector<std::string>{"--profile", t.Work("new"), "import", t.Work("none.zip")};
       },
       "", 1, text(""), nullptr, [](ConsoleItemsTest& t) { EXPECT_FALSE(fs::exists(t.Work("new"))); }},
      {"--open with a relative profile folder",
       [](ConsoleItemsTest&) {
         return std::vector<std::string>{"--profile", "rel", "import", "../good.zip", "--report", "--open"};
       },
       "", 0, nullptr, nullptr,
       [](ConsoleItemsTest& t) {
         const std::string opened = t.OpenedPages();
         EXPECT_EQ(opened.rfind("file://" + t.Work("sub/rel/"), 0), 0u) << opened;
       }},
  };
  fs::create_directories(Work("sub"));
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramResult result = RunInShell(c.arguments(*this), c.shell, Work("sub"));
    EXPECT_EQ(result.exitCode, c.exitStatus) << result.err;
    if (c.out) {
      EXPECT_EQ(result.out, c.out(*this));
    }
    if (c.err) {
      EXPECT_EQ(result.err, c.err(*this));
    }
    if (c.after) c.after(*this);
  }
}

// After "Index is damaged" the run still says what it restored and where the
// report it wrote lies, and fails.
TEST_F(ConsoleItemsTest, ADamagedIndexStillEndsWithTheResultAndTheReport) {
  ASSERT_EQ(RunPython(kCountOneMore, {Work("good.zip"), Work("damaged.zip")}).exitCode, 0);
  FolderProfile target;
  const ProgramResult result = Run(target, {"import", Work("damaged.zip"), "--report"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("Index is damaged"), std::string::npos) << result.err;
  const std::string restored = "Restored 2 entries from " + Work("damaged.zip") + "\nReport: ";
  EXPECT_EQ(result.out.rfind(restored, 0), 0u) << result.out;
  EXPECT_TRUE(fs::exists(result.out.substr(restored.size(), result.out.size() - restored.size() - 1)));
}

}  // namespace
}  // namespace tavrolunde::testing
