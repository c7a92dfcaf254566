// The program with the Win32 window: the shared start-up with this window as
// the front-end, on the calling thread as the user interface thread.
#pragma once

#include "ui/win32/windows_api.h"

namespace tavrolunde {

// Returns the program's exit code (0 in every case).
int RunWin32Program(HINSTANCE instance);

}  // namespace tavrolunde
