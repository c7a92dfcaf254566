// The Language submenu and the localised texts of the main window. The folder
// listing of one language folder is the only source of languages; the
// submenu lists every file, but only the first 31 have a command that acts.
#include "lang/language_menu.h"

#include <algorithm>

#include "session/control_ids.h"
#include "lang/lookup_text.h"
#include "platform/locale.h"
#include "platform/paths.h"
#include "text/ascii.h"

namespace tavrolunde::lang {

namespace {

const platform::MenuPath kOptionsPopup = {ids::kMenuOptions};
const platform::MenuPath kLanguageSubmenu = {ids::kMenuOptions, 0};


bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return ascii::Lower(x) < ascii::Lower(y); });
}

// The position of the first entry equal to `name` without regard to case.
std::ptrdiff_t FindLanguage(const LanguageList& languages, std::string_view name) {
  const auto found =
      std::find_if(languages.begin(), languages.end(),
                   [&](const std::string& entry) { return ascii::EqualsIgnoringCase(entry, name); });
  return found == languages.end() ? -1 : found - languages.begin();
}

}  // namespace

std::vector<std::string> LanguageSearchFolders(const Session& session) {
  if (session.languageFolders.empty()) return {session.languageFolder};
  return session.languageFolders;
}

LanguageList ListLanguageFiles(Session& session) {
  LanguageList languages;
  for (const std::string& folder : LanguageSearchFolders(session)) {
    languages = platform::ListFiles(folder, ".lng");
    if (languages.empty()) continue;
    session.languageFolder = folder;
    break;
  }
  // A Windows folder lists names in order; a Linux one does not, and a menu
  // that reshuffles itself between runs would be confusing.
  std::stable_sort(languages.begin(), languages.end(), LessIgnoringCase);
  return languages;
}

void FillLanguageMenu(Session& session, const LanguageList& languages) {
  platform::Window& window = *session.window;
  window.DeleteMenuItemAt({ids::kMenuOptions, 0, 0});
  for (std::size_t i = 0; i < languages.size(); ++i) {
    window.AppendMenuItem(kLanguageSubmenu, ids::kCmdFirstLanguage + static_cast<int>(i),
                          LookupText(session.languageFolder, languages[i], "LanguageName"));
  }
}

LanguageList ScanLanguageFiles(Session& session) {
  LanguageList languages = ListLanguageFiles(session);
  FillLanguageMenu(session, languages);
  return languages;
}

std::string ChooseStartLanguage(const LanguageList& languages, std::string_view storedName,
                                std::string_view localeLanguageName) {
  // A longer name cannot be a language file this program stored; it is
  // treated as if none were stored.
  if (!storedName.empty() && storedName.size() <= kMaxLanguageFileName) {
    return std::string(storedName);
  }
  const std::string localeFile = std::string(localeLanguageName) + ".lng";
  if (const auto position = FindLanguage(languages, localeFile); position >= 0) {
    return languages[position];
  }
  if (FindLanguage(languages, kDefaultLanguageFile) >= 0) return kDefaultLanguageFile;
  return languages.front();
}

void MarkCurrentLanguage(Session& session, const LanguageList& languages) {
  const auto position = FindLanguage(languages, session.languageFile);
  if (position < 0) return;
  const int command = ids::kCmdFirstLanguage + static_cast<int>(position);
  if (command <= ids::kCmdLastLanguage) {
    session.window->CheckMenuRadioItem(ids::kCmdFirstLanguage, ids::kCmdLastLanguage, command);
  }
  session.languageFile = languages[position];
}

void ApplyInterfaceTexts(Session& session) {
  platform::Window& window = *session.window;
  window.SetMenuItemTextAt({ids::kMenuFile}, LookupText(session, "File"));
  window.SetMenuItemText(ids::kCmdExport, LookupText(session, "FileExport"));
  window.SetMenuItemText(ids::kCmdImport, LookupText(session, "FileImport"));
  window.SetMenuItemText(ids::kCmdExit, LookupText(session, "FileExit"));

  window.SetMenuItemTextAt(kOptionsPopup, LookupText(session, "Options"));
  window.SetMenuItemText(ids::kCmdLowPriority, LookupText(session, "Low priority"));
  window.SetMenuItemTextAt(kLanguageSubmenu, LookupText(session, "Language"));
  window.SetMenuItemText(ids::kCmdDontGenerateList, LookupText(session, "Don't generate a report"));
  window.SetMenuItemText(ids::kCmdShowAllUrls, LookupText(session, "Show all URLs in a report"));
  window.SetMenuItemText(ids::kCmdUseSystemColors, LookupText(session, "Use system colors in a report"));
  window.SetMenuItemText(ids::kCmdShutDown, LookupText(session, "Shut down Windows when done"));

  window.SetMenuItemTextAt({ids::kMenuHelp}, LookupText(session, "Help"));
  window.SetMenuItemText(ids::kCmdAbout, LookupText(session, "About"));
  // Before the window's initialisation appends it, this item does not exist
  // and the call changes nothing.
  window.SetSystemMenuItemText(ids::kCmdAbout, LookupText(session, "About"));

  window.SetControlText(ids::kPathLabel, LookupText(session, "Path"));
  window.SetControlText(ids::kExportButton, LookupText(session, "Export"));
  window.SetControlText(ids::kImportButton, LookupText(session, "Import"));
  window.SetControlText(ids::kExitButton, LookupText(session, "Exit"));
  window.DrawMenuBar();
}

void MatchSystemTexts(const Session& session) {
  std::string_view stem = session.languageFile;
  const std::size_t extension = ascii::Lowercased(stem).find(".lng");
  if (extension != std::string::npos) stem = stem.substr(0, extension);
  platform::SetSystemTextsInUserLanguage(
      ascii::EqualsIgnoringCase(stem, platform::UserLanguageEnglishName()));
}

bool OnLanguageCommand(Session& session, const LanguageList& languages, int command) {
  if (command < ids::kCmdFirstLanguage || command > ids::kCmdLastLanguage) return false;
  const std::size_t position = static_cast<std::size_t>(command - ids::kCmdFirstLanguage);
  if (position >= languages.size()) return false;
  session.window->CheckMenuRadioItem(ids::kCmdFirstLanguage, ids::kCmdLastLanguage, command);
  session.languageFile = languages[position];
  MatchSystemTexts(session);
  ApplyInterfaceTexts(session);
  return true;
}

}  // namespace tavrolunde::lang
