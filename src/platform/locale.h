// What the user's locale says: the English name of its language and its
// formats for time and date.
#pragma once

#include <ctime>
#include <string>

namespace tavrolunde::platform {

// "German", "English", ...; "English" when nothing better is known.
std::string UserLanguageEnglishName();

// The locale's time format without seconds, and its short date format.
std::string FormatTimeNoSeconds(std::time_t when);
std::string FormatShortDate(std::time_t when);

// Whether system texts (error reasons) come in the user's own language or in
// English: the program's texts are in one language at a time, so the user's
// language is used only while the program speaks it. On at start.
void SetSystemTextsInUserLanguage(bool usersOwn);
bool SystemTextsInUserLanguage();


}  // namespace tavrolunde::platform
