// The window front-end's entry: the toolkit's application object, then the
// program's start-up with the Qt window as its main window.
#pragma once

#include "platform/profile.h"

namespace tavrolunde {

// Runs the program with its window on `profile`; returns the exit code (0).
int RunQtProgram(int argc, char** argv, const platform::Profile& profile);

}  // namespace tavrolunde
