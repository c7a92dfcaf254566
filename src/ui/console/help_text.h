// The text of --help: commands, options, where the profile in use lies, and
// the exit statuses.
#pragma once

#include <string>
#include <string_view>

#include "platform/profile.h"
#include "program_version.h"

namespace tavrolunde::console {

inline constexpr int kExitDone = 0;     // the job ran to its end
inline constexpr int kExitFailed = 1;   // the job failed
inline constexpr int kExitUsage = 2;    // the command line was not understood
inline constexpr int kExitInterrupted = 130;  // Ctrl-C stopped the job

inline constexpr const char* kVersionText = "Tavrolunde " TAVROLUNDE_VERSION;

std::string HelpText(const platform::Profile& profile, bool windowBuilt);

}  // namespace tavrolunde::console
