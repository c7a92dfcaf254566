// The entry of tavrolunde.exe, the window program of the Windows build; the
// console commands are tavrolunde-cli.exe's. Command line and show state are
// not used: the window always opens the same way.
#include "ui/win32/windows_api.h"

#include "ui/win32/win32_program.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return tavrolunde::RunWin32Program(instance);
}
