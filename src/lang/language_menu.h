// The language files found beside the executable, the Language submenu that
// offers them, the choice of the language at start and the re-texting of the
// window. Every text is looked up when it is shown, never cached, so switching
// the language only needs the menu and the controls set again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "session/session.h"

namespace tavrolunde::lang {

// Language file names (no folder), in the order of the Language submenu: the
// entry at position i belongs to command 10000 + i.
using LanguageList = std::vector<std::string>;

// The longest current language file name: a 260-byte buffer kept it.
inline constexpr std::size_t kMaxLanguageFileName = 259;

// The folders searched for language files: session.languageFolders, or
// session.languageFolder alone when none are given.
std::vector<std::string> LanguageSearchFolders(const Session& session);

// The *.lng files (plain files only, letter case ignored, sorted by name
// without regard to case) of the first search folder that holds any, which
// becomes session.languageFolder.
LanguageList ListLanguageFiles(Session& session);

// Replaces the placeholder of the Language submenu by one item per file,
// texted with the file's own "LanguageName".
void FillLanguageMenu(Session& session, const LanguageList& languages);

// ListLanguageFiles, then FillLanguageMenu.
LanguageList ScanLanguageFiles(Session& session);

// The language file to start with: the stored name; else the file named after
// the locale's language ("German" -> "german.lng", letter case ignored); else
// "english.lng" when listed; else the first file. `languages` is not empty.
std::string ChooseStartLanguage(const LanguageList& languages, std::string_view storedName,
                                std::string_view localeLanguageName);

// Radio-marks the listed file that equals session.languageFile without regard
// to case and takes over the list's letter case; nothing when none matches.
void MarkCurrentLanguage(Session& session, const LanguageList& languages);

// Sets the texts of the menu bar, the system menu's About item and the
// controls from the current language (18 lookups). Check marks are kept.
void ApplyInterfaceTexts(Session& session);

// The system's own texts (error reasons) come in the user's language only
// while the current language file is named after it ("german.lng" for German),
// else in English, so that a line never mixes two languages.
void MatchSystemTexts(const Session& session);

// Commands 10000 to 10030 switch to the language at position command - 10000.
// False (nothing done) for other commands and for positions past the list.
bool OnLanguageCommand(Session& session, const LanguageList& languages, int command);

}  // namespace tavrolunde::lang
