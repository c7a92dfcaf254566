// The part of the program's start that needs no window, shared by the window
// and the console: the language files beside the executable, the settings the
// last close stored (each read once), and the language chosen from them.
#pragma once

#include <string>

#include "app/options.h"
#include "lang/language_menu.h"
#include "session/session.h"

namespace tavrolunde::app {

struct StartState {
  lang::LanguageList languages;  // sorted; empty when none was found
  std::string lastPath;          // as stored; empty when none was
  OptionValues options;          // as stored, else their first-run values
};

// Lists the language files and reads the stored settings. When a language
// file was found, session.languageFile becomes the stored language, else the
// user's own, else English, else the first file; without any it stays as it
// is. Calls nothing on the window.
StartState StartWithoutWindow(Session& session);

// Puts the stored values on the check marks of the session's window (only the
// checked bit of each: a damaged value can never carry other menu flags) and
// reads back the ones the session needs before a job starts.
void ApplyStoredOptions(Session& session, const OptionValues& stored);

}  // namespace tavrolunde::app
