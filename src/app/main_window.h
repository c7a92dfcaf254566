// What the main window does, written against the window port only: the
// initialisation steps, the commands of the buttons, the menu bar and the
// system menu, and closing with the settings stored. A front-end draws the
// window and forwards every command here.
#pragma once

#include <cstdint>
#include <string>

#include "app/job_control.h"
#include "common/session.h"

namespace tavrolunde::app {

inline constexpr const char* kVersionLine = "Tavrolunde Version 1.4.1";
inline constexpr const char* kWebPage = "https://www.tavrolunde.net/";
inline constexpr const char* kDefaultArchivePath = "c:\\cache.zip";

class MainWindow {
 public:
  MainWindow(Session& session, JobControl& jobs) : session_(session), jobs_(jobs) {}

  // The initialisation of the window, steps 1 to 17. False when the window was
  // destroyed because no language file was found.
  bool Initialise();

  // A command of a button, a menu item, Escape or the close box (2).
  void OnCommand(int command);
  // A command of the system menu.
  void OnSystemCommand(int command);
  // A click on the version line of the About box.
  void OnVersionLineClicked();

  uint32_t CacheSizeTotal() const { return cacheSizeTotal_; }

 private:
  Session& session_;
  JobControl& jobs_;
  uint32_t cacheSizeTotal_ = 0;
};

}  // namespace tavrolunde::app
