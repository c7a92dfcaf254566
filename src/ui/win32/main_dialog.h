// The main window on Win32: dialog 102 from the resource script with menu 103,
// its status bar and the program icon. Its procedure draws nothing of its own
// and forwards: every button, menu item, Escape and the close box becomes a
// command for the program (the dialog manager turns the last two into
// command 2), and only Destroy() really closes it.
#pragma once

#include "ui/win32/windows_api.h"

#include "app/window_run.h"
#include "ui/win32/ui_call.h"

namespace tavrolunde::ui {

using app::WindowCommands;

class MainDialog {
 public:
  // Creates the dialog hidden, on this thread, which becomes the user
  // interface thread. Calls queued on `uiCall` are carried out by its procedure.
  MainDialog(HINSTANCE instance, UiCall& uiCall);
  ~MainDialog();
  MainDialog(const MainDialog&) = delete;
  MainDialog& operator=(const MainDialog&) = delete;

  void SetCommands(WindowCommands commands) { commands_ = std::move(commands); }
  const WindowCommands& Commands() const { return commands_; }

  HINSTANCE Instance() const { return instance_; }
  HWND Handle() const { return window_; }
  HWND StatusBar() const { return statusBar_; }
  // Once a site report is shown in the status bar, a click on the bar opens it.
  void OfferReport() { reportOffered_ = true; }
  HMENU Menu() const { return window_ ? GetMenu(window_) : nullptr; }

  // Runs the window's messages until it is destroyed (or the thread is told
  // to quit); returns at once if it already is.
  void RunUntilDestroyed();
  void Destroy();
  bool Destroyed() const { return window_ == nullptr; }

 private:
  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND window);

  HINSTANCE instance_;
  UiCall& uiCall_;
  WindowCommands commands_;
  HWND window_ = nullptr;
  HWND statusBar_ = nullptr;
  bool reportOffered_ = false;
};

}  // namespace tavrolunde::ui
