// Temporary files through the system: GetTempPathA (260 characters, ending in
// a backslash) and GetTempFileNameA with unique number 0, so the system picks
// a free "<3 prefix chars><4 hex digits>.tmp" name and creates the file.
#include "platform/temp_file.h"

#include <windows.h>

#include "platform/file_faults.h"

namespace tavrolunde::platform {

std::string TempDirectory() {
  char buffer[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathA(sizeof buffer, buffer);
  if (length == 0 || length > MAX_PATH) return ".\\";
  std::string folder(buffer, length);
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

std::string CreateTempFile(const std::string& folder, std::string_view prefix) {
  // The system makes the file itself, so the test seam is asked here.
  if (faults::ShouldFail(faults::FileOp::Open, folder)) return {};
  char path[MAX_PATH] = {};
  if (::GetTempFileNameA(folder.c_str(), std::string(prefix).c_str(), 0, path) == 0) return {};
  return path;
}

}  // namespace tavrolunde::platform
