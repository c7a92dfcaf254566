// Parsing of the console command line. Options may stand before or after the
// command; an option that the command does not take is wrong usage rather than
// silently ignored, so a script learns of a typing mistake at once.
#include "ui/console/command_line.h"

#include <string_view>

namespace tavrolunde::console {

namespace {

struct Flags {
  bool help = false;
  bool version = false;
  bool yes = false;
  bool report = false;
  bool noReport = false;
  bool showAllUrls = false;
  bool systemColors = false;
  bool open = false;
};

// Sets the flag an option names; false when it names none.
bool TakeFlag(std::string_view option, Flags& flags) {
  struct Entry {
    std::string_view name;
    bool Flags::*flag;
  };
  static constexpr Entry kFlags[] = {
      {"--help", &Flags::help},          {"-h", &Flags::help},
      {"--version", &Flags::version},    {"--yes", &Flags::yes},
      {"--report", &Flags::report},      {"--no-report", &Flags::noReport},
      {"--show-all-urls", &Flags::showAllUrls}, {"--system-colors", &Flags::systemColors},
      {"--open", &Flags::open},
  };
  for (const Entry& entry : kFlags) {
    if (option == entry.name) {
      flags.*entry.flag = true;
      return true;
    }
  }
  return false;
}

std::optional<Command> CommandNamed(std::string_view name) {
  if (name == "export") return Command::Export;
  if (name == "import") return Command::Import;
  if (name == "size") return Command::Size;
  return std::nullopt;
}

// The options the command does not take, as the user typed them.
std::string MisplacedOption(Command command, const Flags& flags) {
  const bool isImport = command == Command::Import;
  if (flags.yes && command != Command::Export) return "--yes";
  if (!isImport) {
    if (flags.report) return "--report";
    if (flags.noReport) return "--no-report";
    if (flags.showAllUrls) return "--show-all-urls";
    if (flags.systemColors) return "--system-colors";
    if (flags.open) return "--open";
  }
  return {};
}

std::string CommandName(Command command) {
  switch (command) {
    case Command::Export: return "export";
    case Command::Import: return "import";
    case Command::Size: return "size";
    default: return "the window";
  }
}

// Checks what the arguments ask for once they are all read.
std::string Validate(const std::vector<std::string>& positionals, const Flags& flags,
                     CommandLine& out) {
  if (!positionals.empty()) {
    const std::optional<Command> command = CommandNamed(positionals[0]);
    if (!command) return "unknown command '" + positionals[0] + "'";
    out.command = *command;
  }
  const bool takesArchive = out.command == Command::Export || out.command == Command::Import;
  const std::size_t wanted = takesArchive ? 2 : (positionals.empty() ? 0 : 1);
  if (positionals.size() < wanted) return CommandName(out.command) + " needs an ARCHIVE path";
  if (positionals.size() > wanted) return "unexpected argument '" + positionals[wanted] + "'";
  if (takesArchive) {
    out.archive = positionals[1];
    // The job frame treats an empty path as "nothing to do"; typed on a
    // command line it is a mistake.
    if (out.archive.empty()) return "the ARCHIVE path is empty";
  }
  if (const std::string option = MisplacedOption(out.command, flags); !option.empty()) {
    return option + " does not go with " + CommandName(out.command);
  }
  if (flags.report && flags.noReport) return "--report and --no-report contradict each other";
  if (flags.open && flags.noReport) return "--open needs a report, but --no-report was given";
  out.yes = flags.yes;
  if (flags.report || flags.noReport) out.report = flags.report;
  out.showAllUrls = flags.showAllUrls;
  out.systemColors = flags.systemColors;
  out.open = flags.open;
  return {};
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  ParseResult result;
  CommandLine& out = result.commandLine;
  Flags flags;
  std::vector<std::string> positionals;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      positionals.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--profile" || argument.starts_with("--profile=")) {
      std::string folder;
      if (argument == "--profile") {
        if (i + 1 == arguments.size()) {
          result.error = "--profile needs a folder";
          return result;
        }
        folder = arguments[++i];
      } else {
        folder = argument.substr(std::string_view("--profile=").size());
      }
      if (folder.empty()) {
        result.error = "--profile needs a folder";
        return result;
      }
      out.profile = folder;
    } else if (!TakeFlag(argument, flags)) {
      result.error = "unknown option '" + argument + "'";
      return result;
    }
  }
  // Help and version answer whatever else was typed, so that a user who is
  // unsure of the rest still gets them.
  if (flags.help || flags.version) {
    out.command = flags.help ? Command::Help : Command::Version;
    return result;
  }
  result.error = Validate(positionals, flags, out);
  return result;
}

}  // namespace tavrolunde::console
