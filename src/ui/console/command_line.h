// The console commands and options. Options given on the command line hold for
// one run only, so each report option is a tri-state: absent means "as stored".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavrolunde::console {

enum class Command { Window, Export, Import, Size, Help, Version };

struct CommandLine {
  Command command = Command::Window;
  std::string archive;
  std::optional<std::string> profile;  // --profile DIR
  bool yes = false;                    // export: overwrite without asking
  std::optional<bool> report;          // import: --report / --no-report
  bool showAllUrls = false;
  bool systemColors = false;
  bool open = false;  // import: open the report in the browser
};

struct ParseResult {
  CommandLine commandLine;
  std::string error;  // empty when the arguments were understood
};

// `arguments` without the program name.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace tavrolunde::console
