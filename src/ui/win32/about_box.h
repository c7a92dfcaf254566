// The About box, dialog 100: the program icon, the version line drawn as a
// link, the owner's notice, the licence text of the current language and OK.
// Only the version line reacts to a click.
#pragma once

#include "ui/win32/windows_api.h"

#include <functional>
#include <string>

namespace tavrolunde::ui {

// Shows the box modal to `owner` and returns when it is closed.
// `licenceText` as the language file gives it (CR LF line breaks).
void RunAboutBox(HINSTANCE instance, HWND owner, const std::string& title, const std::string& licenceText,
                 const std::function<void()>& versionLineClicked);

}  // namespace tavrolunde::ui
