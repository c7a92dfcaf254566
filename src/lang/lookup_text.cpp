// Every lookup reads the file anew: a language file edited while the program
// runs shows at once, and nothing needs invalidating when the language changes.
#include "lang/lookup_text.h"

#include "platform/paths.h"
#include "platform/profile_file.h"
#include "text/ascii.h"

namespace tavrolunde::lang {

namespace {

std::string ReplaceLineBreakEscapes(std::string text) {
  static constexpr std::string_view kEscape = "\\r\\n";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (std::string_view(text).substr(i, kEscape.size()) == kEscape) {
      out += "\r\n";
      i += kEscape.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

std::string LanguageFilePath(const std::string& folder, std::string_view fileName) {
  std::string name = fileName.empty() ? kDefaultLanguageFile : ascii::Lowercased(fileName);
  if (name.find(".lng") == std::string::npos) name += ".lng";
  // Windows finds "German.lng" under the lowercased name; a Linux folder does
  // not, so the name is matched against the folder's listing.
  return folder + platform::NameInFolder(folder, name);
}

std::string LookupText(const std::string& folder, std::string_view fileName, std::string_view key) {
  // A language file lies in the folder itself. A name that holds a folder
  // (a damaged or planted setting) is read as a missing file, so a lookup
  // never reaches outside that folder.
  if (fileName.find_first_of("/\\") != std::string_view::npos) return std::string(key);
  std::string value = platform::GetProfileString(LanguageFilePath(folder, fileName), kSection, key,
                                                 "", kValueBufferSize);
  if (value.empty()) return std::string(key);
  return ReplaceLineBreakEscapes(std::move(value));
}

}  // namespace tavrolunde::lang

namespace tavrolunde {

std::string LookupText(const Session& session, std::string_view key) {
  return lang::LookupText(session.languageFolder, session.languageFile, key);
}

std::string LookupFilledText(const Session& session, std::string_view key,
                             std::initializer_list<std::string> values) {
  std::string text = LookupText(session, key);
  int number = 1;
  for (const std::string& value : values) {
    const std::string mark = "%" + std::to_string(number++);
    if (const std::size_t at = text.find(mark); at != std::string::npos) {
      text.replace(at, mark.size(), value);
    }
  }
  return text;
}

}  // namespace tavrolunde
