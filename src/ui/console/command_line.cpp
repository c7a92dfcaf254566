// Parsing of the console command line. Options may stand before or after the
// command; an option that the command does not take is wrong usage rather than
// silently ignored, so a script learns of a typing mistake at once.
#include "ui/console/command_line.h"

#include <string_view>

#include "app/options.h"
#include "session/control_ids.h"

namespace tavrolunde::console {

namespace {

// An option flag as typed: the option it sets and whether it checks it.
struct OptionFlag {
  const app::OptionSpec* option;
  bool checks;
  std::string_view typed;
};

struct Flags {
  bool help = false;
  bool version = false;
  bool yes = false;
  bool open = false;
  bool quiet = false;
  bool shutDown = false;
  std::vector<OptionFlag> options;  // in the order typed
};

// Sets the flag an argument names; false when it names none.
bool TakeFlag(std::string_view argument, Flags& flags) {
  struct Entry {
    std::string_view name;
    bool Flags::*flag;
  };
  static constexpr Entry kFlags[] = {
      {"--help", &Flags::help}, {"-h", &Flags::help},       {"--version", &Flags::version},
      {"--yes", &Flags::yes},   {"--open", &Flags::open},   {"--quiet", &Flags::quiet},
      {"-q", &Flags::quiet},    {"--shut-down", &Flags::shutDown},
  };
  for (const Entry& entry : kFlags) {
    if (argument == entry.name) {
      flags.*entry.flag = true;
      return true;
    }
  }
  for (const app::OptionSpec& option : app::kOptions) {
    for (const bool checks : {true, false}) {
      const std::string_view name = checks ? option.checkFlag : option.uncheckFlag;
      if (!name.empty() && argument == name) {
        flags.options.push_back({&option, checks, name});
        return true;
      }
    }
  }
  return false;
}

// The option flags that contradict each other, as one complaint; empty when
// none do.
std::string Contradiction(const std::vector<OptionFlag>& options) {
  for (const OptionFlag& a : options) {
    for (const OptionFlag& b : options) {
      if (a.option == b.option && !a.checks && b.checks) {
        return std::string(a.typed) + " and " + std::string(b.typed) + " contradict each other";
      }
    }
  }
  return {};
}

// The options that take a value, as "--name VALUE" or "--name=VALUE".
std::optional<std::string_view> ValuedOption(std::string_view argument) {
  for (const std::string_view name : {std::string_view("--profile"), std::string_view("--cache")}) {
    if (argument == name || (argument.starts_with(name) && argument.size() > name.size() &&
                             argument[name.size()] == '=')) {
      return name;
    }
  }
  return std::nullopt;
}

std::optional<Command> CommandNamed(std::string_view name) {
  if (name == "export") return Command::Export;
  if (name == "import") return Command::Import;
  if (name == "size") return Command::Size;
  if (name == "list") return Command::List;
  if (name == "test") return Command::Test;
  if (name == "report") return Command::Report;
  if (name == "caches") return Command::Caches;
  return std::nullopt;
}

// The options the command does not take, as the user typed them. Every
// option of the Options menu that has a flag is a report option.
std::string MisplacedOption(Command command, const Flags& flags, bool cacheGiven) {
  if (cacheGiven && command != Command::Export && command != Command::Import &&
      command != Command::Size) {
    return "--cache";
  }
  if (flags.yes && command != Command::Export) return "--yes";
  const bool isJob = command == Command::Import || command == Command::Export;
  // test --quiet is a silent check: its exit status alone answers.
  if (!isJob && command != Command::Test && flags.quiet) return "--quiet";
  if (!isJob && flags.shutDown) return "--shut-down";
  if (command == Command::Report) {
    // A report on demand is always written; the options shape it.
    for (const OptionFlag& flag : flags.options) {
      if (flag.option->command == ids::kCmdDontGenerateList) return std::string(flag.typed);
    }
    if (flags.open) return "--open";
  } else if (command != Command::Import) {
    if (!flags.options.empty()) return std::string(flags.options.front().typed);
    if (flags.open) return "--open";
  }
  return {};
}

std::string CommandName(Command command) {
  switch (command) {
    case Command::Export: return "export";
    case Command::Import: return "import";
    case Command::Size: return "size";
    case Command::List: return "list";
    case Command::Test: return "test";
    case Command::Report: return "report";
    case Command::Caches: return "caches";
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
  const bool takesArchive = out.command == Command::Export || out.command == Command::Import ||
                            out.command == Command::List || out.command == Command::Test;
  // report takes a FILE or nothing.
  const bool takesFile = out.command == Command::Report && positionals.size() >= 2;
  const std::size_t wanted = takesArchive || takesFile ? 2 : (positionals.empty() ? 0 : 1);
  if (positionals.size() < wanted) return CommandName(out.command) + " needs an ARCHIVE path";
  if (positionals.size() > wanted) return "unexpected argument '" + positionals[wanted] + "'";
  if (takesFile) {
    out.reportFile = positionals[1];
    if (out.reportFile.empty()) return "the report FILE path is empty";
    if (out.reportFile == "-") return "FILE must be a file; '-' (standard output) is not possible";
  }
  if (takesArchive) {
    out.archive = positionals[1];
    // The job frame treats an empty path as "nothing to do"; typed on a
    // command line it is a mistake.
    if (out.archive.empty()) return "the ARCHIVE path is empty";
    // An archive is written and read in place, never streamed.
    if (out.archive == "-") return "ARCHIVE must be a file; '-' (standard input or output) is not possible";
  }
  if (const std::string option = MisplacedOption(out.command, flags, out.cache.has_value());
      !option.empty()) {
    return option + " does not go with " + CommandName(out.command);
  }
  if (const std::string contradiction = Contradiction(flags.options); !contradiction.empty()) {
    return contradiction;
  }
  for (const OptionFlag& flag : flags.options) out.options[flag.option->command] = flag.checks;
  const auto noReport = out.options.find(ids::kCmdDontGenerateList);
  if (flags.open && noReport != out.options.end() && noReport->second) {
    return "--open needs a report, but " +
           std::string(app::OptionOfCommand(ids::kCmdDontGenerateList)->checkFlag) +
           " was given";
  }
  out.yes = flags.yes;
  out.open = flags.open;
  out.quiet = flags.quiet;
  out.shutDown = flags.shutDown;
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
    } else if (const std::optional<std::string_view> name = ValuedOption(argument)) {
      std::string value;
      if (argument == *name) {
        if (i + 1 < arguments.size()) value = arguments[++i];
      } else {
        value = argument.substr(name->size() + 1);
      }
      if (value.empty()) {
        result.error = std::string(*name) + (*name == "--cache" ? " needs a name or folder" : " needs a folder");
        return result;
      }
      (*name == "--cache" ? out.cache : out.profile) = value;
    } else if (!TakeFlag(argument, flags)) {
      result.error = "unknown option '" + argument + "'";
      return result;
    }
  }
  // Help answers whatever else was typed, so that a user who is unsure of
  // the rest still gets it. The version is a plain query: a script that
  // passes it an argument has made a mistake it should learn of.
  if (flags.help) {
    out.command = Command::Help;
    return result;
  }
  if (flags.version) {
    out.command = Command::Version;
    if (!positionals.empty()) result.error = "--version takes no argument ('" + positionals[0] + "')";
    return result;
  }
  result.error = Validate(positionals, flags, out);
  return result;
}

}  // namespace tavrolunde::console
