// A window that shows nothing and keeps nothing, for runs where only the job
// matters: benchmarks measuring its memory, fuzz targets feeding it input.
// Every question gets the one answer it was made with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"

namespace tavrolunde::testing {

// Answers each overridden call at once from a constant, so one object can serve a long run without
// growing. The setters drop their arguments, and ControlText gives back an empty string even after
// SetControlText. Progress and power-off calls are not overridden here and go to the base class.
class SilentWindow : public platform::Window {
 public:
  explicit SilentWindow(platform::MessageAnswer answer) : answer_(answer) {}

  void SetControlText(int, const std::string&) override {}
  void EnableControl(int, bool) override {}
  std::string ControlText(int) override { return {}; }
  // Reports each command as missing, so a caller learns no earlier check state from it.
  uint32_t CheckMenuItem(int, uint32_t) override { return platform::kMenuMissing; }
  void CheckMenuRadioItem(int, int, int) override {}
  void EnableMenuBarItem(int, bool) override {}
  void DrawMenuBar() override {}
  void SetMenuItemText(int, const std::string&) override {}
  void SetMenuItemTextAt(const platform::MenuPath&, const std::string&) override {}
  void DeleteMenuItemAt(const platform::MenuPath&) override {}
  void AppendMenuItem(const platform::MenuPath&, int, const std::string&) override {}
  // Matches the empty system menu methods below, which accept calls but build nothing.
  bool HasSystemMenu() override { return false; }
  void AppendSystemMenuSeparator() override {}
  void AppendSystemMenuItem(int, const std::string&) override {}
  void SetSystemMenuItemText(int, const std::string&) override {}
  void SetTitle(const std::string&) override {}
  void SetStatusText(const std::string&) override {}
  // Does not block, and ignores the buttons: made with Yes, it also answers Yes to a message that
  // offers only Ok.
  platform::MessageAnswer MessageBox(const std::string&, const std::string&, platform::MessageIcon,
                                     platform::MessageButtons, bool) override {
    return answer_;
  }
  std::string BrowseForFile(const std::string&, const std::vector<platform::FileFilter>&,
                            const std::string&) override {
    return {};
  }
  void ShowAboutBox(const std::string&, const std::string&) override {}
  void Show() override {}
  void Destroy() override {}

 private:
  // Set once and const, so concurrent MessageBox calls can read it without a lock.
  const platform::MessageAnswer answer_;
};

}  // namespace tavrolunde::testing
