// Temporary files through the system: GetTempPathW (260 characters, ending in
// a backslash) and GetTempFileNameW with unique number 0, so the system picks
// a free "<3 prefix chars><4 hex digits>.tmp" name and creates the file. A
// user's temporary folder may have any name, so the calls are the wide ones.
#include "platform/temp_file.h"

#include <windows.h>

#include "platform/file_faults.h"
#include "platform/win32/wide_text.h"

namespace tavrolunde::platform {

std::string TempDirectory() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return ".\\";
  std::string folder = win32::Utf8(std::wstring_view(buffer, length));
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

std::string CreateTempFile(const std::string& folder, std::string_view prefix) {
  // The system makes the file itself, so the test seam is asked here.
  if (faults::ShouldFail(faults::FileOp::Open, folder)) return {};
  wchar_t path[MAX_PATH] = {};
  if (::GetTempFileNameW(win32::Wide(folder).c_str(), win32::Wide(prefix).c_str(), 0, path) == 0) return {};
  return win32::Utf8(path);
}

}  // namespace tavrolunde::platform
