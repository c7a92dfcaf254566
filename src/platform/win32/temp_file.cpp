// Temporary files: the folder from GetTempPathW (260 characters, ending in a
// backslash), and names in GetTempFileName's pattern, "<3 prefix chars><4 hex
// digits>.tmp", made exclusively here: GetTempFileNameW would write past its
// MAX_PATH buffer for a folder deeper than that, and an archive's folder may
// be. Folders of any name cross as wide text.
#include "platform/temp_file.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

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
  static std::atomic<unsigned> counter{0};
  const std::string base = folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder : folder + "\\";
  const unsigned start = ::GetTickCount() ^ (::GetCurrentProcessId() << 8) ^ counter.fetch_add(7919);
  for (unsigned k = 0; k < 0x10000; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "%.3s%04X.tmp", std::string(prefix).c_str(), (start + k) & 0xFFFF);
    const std::string path = base + name;
    const HANDLE file = ::CreateFileW(win32::WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      ::CloseHandle(file);
      return path;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

}  // namespace tavrolunde::platform
