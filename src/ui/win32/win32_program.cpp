// The common controls and COM are prepared on the user interface thread before
// the shared start-up opens the URL history, which is a COM object there. The
// window loop can also end from outside (the session ends, a quit message)
// while a job runs; the window is then detached before the job control waits
// for the worker, so the worker's remaining window calls fail instead of
// waiting for this thread forever.
#include "ui/win32/win32_program.h"

#include <commctrl.h>
#include <objbase.h>

#include "app/job_control.h"
#include "app/main_window.h"
#include "app/program.h"
#include "ui/win32/win32_window.h"

namespace tavrolunde {

namespace {

HINSTANCE programInstance = nullptr;

void ShowStartupError(const std::string& text, const std::string& caption) {
  MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
}

void RunMainWindow(Session& session) {
  ui::Win32Window window(programInstance);
  session.window = &window;
  {
    app::JobControl jobs(session);
    app::MainWindow logic(session, jobs);
    window.SetCommands({[&logic](int command) { logic.OnCommand(command); },
                        [&logic](int command) { logic.OnSystemCommand(command); },
                        [&logic] { logic.OnVersionLineClicked(); }});
    if (logic.Initialise()) window.RunUntilDestroyed();
    window.SetCommands({});
    window.Detach();
  }
  session.window = nullptr;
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
