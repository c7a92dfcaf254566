// Profile (INI) files through the system's own reader, GetPrivateProfileStringA,
// whose rules the Linux reader copies.
#include "platform/profile_file.h"

#include <windows.h>
// The header's GetProfileString macro would rename the port's function here only.
#undef GetProfileString

#include <algorithm>

namespace tavrolunde::platform {

std::string GetProfileString(const std::string& file, std::string_view section,
                             std::string_view key, std::string_view defaultText,
                             std::size_t bufferSize) {
  if (bufferSize == 0) return {};
  std::string buffer(std::min<std::size_t>(bufferSize, MAXDWORD), '\0');
  const DWORD length = ::GetPrivateProfileStringA(
      std::string(section).c_str(), std::string(key).c_str(), std::string(defaultText).c_str(),
      buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
  buffer.resize(length);
  return buffer;
}

}  // namespace tavrolunde::platform
