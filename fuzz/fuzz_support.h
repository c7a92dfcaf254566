// What the fuzz targets share: a private scratch folder for the process, files
// written into it, and ports that answer without a person or a disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/url_history.h"
#include "platform/window.h"

namespace tavrolunde::fuzzing {

// A folder of this process under the temporary folder, removed at exit.
// Ends without a separator.
const std::string& ScratchFolder();

// Writes `bytes` to `name` inside the scratch folder and returns its path.
std::string WriteScratchFile(std::string_view name, std::string_view bytes);

inline std::string_view AsText(const uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Splits the input at its first "\n--\n", so that one input carries two
// texts; without the mark the second is empty.
std::pair<std::string_view, std::string_view> SplitInTwo(std::string_view input);

// Answers No to every question and shows nothing.
class SilentWindow : public platform::Window {
 public:
  void SetControlText(int, const std::string&) override {}
  void EnableControl(int, bool) override {}
  std::string ControlText(int) override { return {}; }
  uint32_t CheckMenuItem(int, uint32_t) override { return platform::kMenuMissing; }
  void CheckMenuRadioItem(int, int, int) override {}
  void EnableMenuBarItem(int, bool) override {}
  void DrawMenuBar() override {}
  void SetMenuItemText(int, const std::string&) override {}
  void SetMenuItemTextAt(const platform::MenuPath&, const std::string&) override {}
  void DeleteMenuItemAt(const platform::MenuPath&) override {}
  void AppendMenuItem(const platform::MenuPath&, int, const std::string&) override {}
  bool HasSystemMenu() override { return false; }
  void AppendSystemMenuSeparator() override {}
  void AppendSystemMenuItem(int, const std::string&) override {}
  void SetSystemMenuItemText(int, const std::string&) override {}
  void SetTitle(const std::string&) override {}
  void SetStatusText(const std::string&) override {}
  platform::MessageAnswer MessageBox(const std::string&, const std::string&, platform::MessageIcon,
                                     platform::MessageButtons, bool) override {
    return platform::MessageAnswer::No;
  }
  std::string BrowseForFile(const std::string&, const std::vector<platform::FileFilter>&,
                            const std::string&) override {
    return {};
  }
  void ShowAboutBox(const std::string&) override {}
  void Show() override {}
  void Destroy() override {}
};

class ForgetfulHistory : public platform::UrlHistory {
 public:
  bool AddUrl(std::string_view, std::string_view) override { return true; }
};

}  // namespace tavrolunde::fuzzing
