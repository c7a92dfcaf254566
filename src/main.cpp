// The program's entry: without a command the window, with one the console
// front-end. The console path never constructs the window toolkit's
// application object, so it needs no display and opens no connection to one.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/browser_caches.h"
#include "platform/profile.h"
#include "platform/terminal.h"
#include "ui/console/command_line.h"
#include "ui/console/console_program.h"
#include "ui/console/help_text.h"
#include "ui/console/standard_output.h"

#ifdef TAVROLUNDE_WITH_QT
#include "ui/qt/qt_program.h"
#define TAVROLUNDE_HAS_WINDOW 1
#else
#define TAVROLUNDE_HAS_WINDOW 0
#endif

namespace {

using namespace tavrolunde;

void Print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

constexpr const char* kNoDisplayText =
    "tavrolunde: no display could be opened for the window; the console commands work without "
    "one (see 'tavrolunde --help')\n";

#if TAVROLUNDE_HAS_WINDOW
bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// Nothing but the toolkit's application object exists yet, so there is
// nothing to close before ending.
[[noreturn]] void EndWithoutDisplay() {
  Print(stderr, kNoDisplayText);
  std::fflush(stderr);
  std::_Exit(console::kExitUsage);
}
#endif

int RunWindow(int argc, char** argv, const platform::Profile& profile) {
#if TAVROLUNDE_HAS_WINDOW
  // Without any display the toolkit would abort with its own message; an
  // explicit platform choice (offscreen, a framebuffer) is left to it. A
  // display that is named but cannot be opened is caught while the toolkit
  // starts.
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("QT_QPA_PLATFORM")) {
    Print(stderr, kNoDisplayText);
    return console::kExitUsage;
  }
  return RunQtProgram(argc, argv, profile, EndWithoutDisplay);
#else
  Print(stderr, "tavrolunde: this build has no window; give a command (see 'tavrolunde --help')\n");
  return console::kExitUsage;
#endif
}

int Run(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const console::ParseResult parsed = console::ParseCommandLine(arguments);
  if (!parsed.error.empty()) {
    Print(stderr, "tavrolunde: " + parsed.error + "\nTry 'tavrolunde --help'.\n");
    return console::kExitUsage;
  }
  const console::CommandLine& commandLine = parsed.commandLine;
  if (commandLine.profile && !platform::ProfileFoldersSupported()) {
    Print(stderr, "tavrolunde: --profile does not apply here: the cache, history and settings are the current user's\n");
    return console::kExitUsage;
  }
  platform::Profile profile = commandLine.profile ? platform::Profile{*commandLine.profile}
                                                  : platform::DefaultProfile();
  if (commandLine.cache) {
    std::string error;
    if (!platform::ChooseCache(*commandLine.cache, profile.cache, error)) {
      Print(stderr, "tavrolunde: " + error + "\nTry 'tavrolunde caches'.\n");
      return console::kExitUsage;
    }
  }
  switch (commandLine.command) {
    case console::Command::Help:
      console::PrintText(console::HelpText(profile, TAVROLUNDE_HAS_WINDOW != 0));
      return console::kExitDone;
    case console::Command::Version:
      console::PrintLine(console::kVersionText);
      return console::kExitDone;
    case console::Command::Window:
      return RunWindow(argc, argv, profile);
    default:
      return console::RunConsoleCommand(commandLine, profile);
  }
}

}  // namespace

// A failed write to standard output fails the run, as it does for the
// standard tools: a script must not take a cut-off listing for the whole.
int main(int argc, char** argv) {
  platform::UseUtf8Console();
  const int status = Run(argc, argv);
  const std::string failure = console::OutputFailure();
  if (failure.empty()) return status;
  Print(stderr, "tavrolunde: write error on standard output: " + failure + "\n");
  return status == console::kExitDone ? console::kExitFailed : status;
}
