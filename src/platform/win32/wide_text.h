// The program's texts are UTF-8; the system's wide calls take UTF-16. Paths
// cross as wide text so that no name is lost to a code page, and a long one
// (MAX_PATH or more) as an extended-length path, which the wide calls accept
// beyond 260 characters.
#pragma once

#include <string>
#include <string_view>

namespace tavrolunde::platform::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// Wide(path), with the "\\?\" (or "\\?\UNC\") prefix when the path is long
// and absolute; such a path takes no "/" separators and no "." or ".."
// steps, so those are resolved first.
std::wstring WidePath(const std::string& path);

}  // namespace tavrolunde::platform::win32
