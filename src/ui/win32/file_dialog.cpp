// GetOpenFileNameA with a 260-byte name buffer: the jobs take at most 259
// bytes of a path anyway.
#include "ui/win32/file_dialog.h"

#include <commdlg.h>

namespace tavrolunde::ui {

std::string WindowsFilterList(const std::vector<platform::FileFilter>& filters) {
  std::string list;
  for (const platform::FileFilter& filter : filters) {
    list += filter.text;
    // Added as a char, because appending the literal "\0" would add nothing.
    list += '\0';
    list += filter.pattern;
    list += '\0';
  }
  // One more NUL ends the list: text A with pattern B gives A NUL B NUL NUL.
  list += '\0';
  return list;
}

std::string ChooseArchive(HWND owner, const std::string& title,
                          const std::vector<platform::FileFilter>& filters,
                          const std::string& defaultExtension) {
  // Kept in a local because the request holds only a pointer, which must stay valid until the
  // dialog returns.
  const std::string filterList = WindowsFilterList(filters);
  char file[MAX_PATH] = "";
  OPENFILENAMEA request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner;
  request.lpstrFilter = filterList.c_str();
  request.nFilterIndex = 0;
  request.lpstrFile = file;
  request.nMaxFile = sizeof file;
  request.lpstrTitle = title.c_str();
  request.Flags = OFN_EXPLORER | OFN_NONETWORKBUTTON | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  request.lpstrDefExt = defaultExtension.c_str();
  // A path too long for the buffer fails the call too, so it comes back empty like a cancel.
  return GetOpenFileNameA(&request) ? std::string(file) : std::string();
}

}  // namespace tavrolunde::ui
