// The console commands and options. Options given on the command line hold for
// one run only: an option not typed stays as stored.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavrolunde::console {

enum class Command { Window, Export, Import, Size, List, Test, Report, Caches, Help, Version };

struct CommandLine {
  Command command = Command::Window;
  std::string archive;
  std::string reportFile;  // report: the file to write; empty: the profile's newest report
  std::optional<std::string> profile;  // --profile DIR
  std::optional<std::string> cache;    // --cache NAME|FOLDER (export, import, size)
  bool yes = false;                    // export: overwrite without asking
  // import: the options' menu commands with the check state typed for this
  // run (--report, --no-report, --show-all-urls, --system-colors)
  std::map<int, bool> options;
  bool open = false;  // import: open the report in the browser
  bool quiet = false;     // export, import, test: nothing on the console but errors
  bool shutDown = false;  // export, import: power off when the job has ended
};

struct ParseResult {
  CommandLine commandLine;
  std::string error;  // empty when the arguments were understood
};

// `arguments` without the program name.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace tavrolunde::console
