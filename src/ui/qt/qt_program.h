// The window front-end's entry: the toolkit's application object, then the
// program's start-up with the Qt window as its main window.
#pragma once

#include "platform/profile.h"

namespace tavrolunde {

// Called instead of the toolkit's abort when no display can be opened (a
// DISPLAY naming a server that is gone, say); it ends the process itself.
using NoDisplayExit = void (*)();

// Runs the program with its window on `profile`; returns the exit code (0).
int RunQtProgram(int argc, char** argv, const platform::Profile& profile, NoDisplayExit noDisplay);

}  // namespace tavrolunde
