// The main window's life as every front-end runs it, on the user interface
// thread: the program's logic wired to the front-end's window, the window's
// initialisation, its loop until it is destroyed, and the teardown. The
// teardown order is what keeps the end safe while a job still runs: the
// window stops taking commands and is detached (a worker's waiting window
// calls give up) before the job control waits for the worker.
#pragma once

#include <functional>

#include "app/job_control.h"
#include "app/main_window.h"
#include "session/session.h"

namespace tavrolunde::app {

// Where a front-end's window sends what the user does.
struct WindowCommands {
  std::function<void(int)> command;        // buttons, menu bar, Escape, close box
  std::function<void(int)> systemCommand;  // items added to the window menu
  std::function<void()> versionLineClicked;
  // The title bar's close box; a window without it sends command 2.
  std::function<void()> closeBox;
  std::function<void(std::size_t)> cacheChosen = {};  // an index into the cache choices shown
};

// `FrontEndWindow` implements platform::Window and has SetCommands(WindowCommands),
// RunUntilDestroyed() and Detach().
template <typename FrontEndWindow>
void RunMainWindowOn(Session& session, FrontEndWindow& window) {
  session.window = &window;
  {
    JobControl jobs(session);
    MainWindow logic(session, jobs);
    window.SetCommands({[&logic](int command) { logic.OnCommand(command); },
                        [&logic](int command) { logic.OnSystemCommand(command); },
                        [&logic] { logic.OnVersionLineClicked(); },
                        [&logic] { logic.OnCloseBox(); },
                        [&logic](std::size_t index) { logic.OnCacheChosen(index); }});
    if (logic.Initialise()) window.RunUntilDestroyed();
    window.SetCommands({});
    window.Detach();
  }
  session.window = nullptr;
}

}  // namespace tavrolunde::app
