// The common controls and COM are prepared on the user interface thread before
// the shared start-up opens the URL history, which is a COM object there. The
// window loop can also end from outside (the session ends, a quit message)
// while a job runs: the shared teardown releases the worker then.
#include "ui/win32/win32_program.h"

#include <commctrl.h>
#include <objbase.h>

#include "app/program.h"
#include "app/window_run.h"
#include "ui/win32/win32_window.h"

namespace tavrolunde {

namespace {

HINSTANCE programInstance = nullptr;

void ShowStartupError(const std::string& text, const std::string& caption) {
  MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
}

void RunMainWindow(Session& session) {
  ui::Win32Window window(programInstance);
  app::RunMainWindowOn(session, window);
}

}  // namespace

int RunWin32Program(HINSTANCE instance) {
  programInstance = instance;
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  const HRESULT com = CoInitialize(nullptr);

  app::ProgramPorts ports;
  ports.showStartupError = ShowStartupError;
  ports.runMainWindow = RunMainWindow;
  const int exitCode = app::RunProgram(ports);

  if (SUCCEEDED(com)) CoUninitialize();
  return exitCode;
}

}  // namespace tavrolunde
