// A console run of one command: the same start-up as the window (history
// first, then the profile's services and the language), the options from the
// stored settings with the command line's on top, the job through the same
// job frame, and an exit status from what the job showed.
#pragma once

#include "platform/profile.h"
#include "ui/console/command_line.h"

namespace tavrolunde::console {

// Runs export, import, size, list or test; returns the process's exit status.
int RunConsoleCommand(const CommandLine& commandLine, const platform::Profile& profile);

}  // namespace tavrolunde::console
