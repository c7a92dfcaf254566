// Looking up a text in a language file. The English text is the key, so a file
// that lacks a key shows the key itself.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "session/session.h"

namespace tavrolunde {

// The key's text in the session's current language file (read anew every time).
std::string LookupText(const Session& session, std::string_view key);

// The key's text with %1, %2, ... replaced by `values` in that order (each
// mark once; a translation may place them anywhere).
std::string LookupFilledText(const Session& session, std::string_view key,
                             std::initializer_list<std::string> values);

}  // namespace tavrolunde

namespace tavrolunde::lang {

inline constexpr std::size_t kValueBufferSize = 10240;
inline constexpr const char* kSection = "Tavrolunde";
inline constexpr const char* kDefaultLanguageFile = "english.lng";

// folder + the file name lowercased, with ".lng" added unless the name holds
// ".lng" anywhere (letter case ignored); "english.lng" for an empty name. The
// name is then taken as the folder lists it, whatever its letter case.
std::string LanguageFilePath(const std::string& folder, std::string_view fileName);

// The value of `key` in section "Tavrolunde" of that file, with every "\r\n"
// escape (backslash r backslash n) turned into CR LF; the key itself when the
// value is empty or missing. Nothing is cached. A file name holding a path
// separator ('/' or '\\') counts as a missing file.
std::string LookupText(const std::string& folder, std::string_view fileName, std::string_view key);

}  // namespace tavrolunde::lang
