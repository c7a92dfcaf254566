// The open-file dialog of the browse button.
#pragma once

#include "ui/win32/windows_api.h"

#include <string>
#include <vector>

#include "platform/window.h"

namespace tavrolunde::ui {

// The filters in the Windows form: text NUL pattern NUL ... NUL.
std::string WindowsFilterList(const std::vector<platform::FileFilter>& filters);

// Shows the open-file dialog owned by `owner`; the chosen path, or the empty
// text when the user cancels or the dialog fails. The file need not exist,
// only its folder, so one dialog serves both jobs: a new archive can be named
// for an export.
std::string ChooseArchive(HWND owner, const std::string& title,
                          const std::vector<platform::FileFilter>& filters,
                          const std::string& defaultExtension);

}  // namespace tavrolunde::ui
