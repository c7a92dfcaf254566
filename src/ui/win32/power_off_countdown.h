// The box shown before the machine is powered off after a job: a message box
// whose text counts the seconds down, closed with OK when the time runs out.
// Cancel is its default button, so a stray Return keeps the machine on.
#pragma once

#include <functional>
#include <string>

#include "ui/win32/windows_api.h"

namespace tavrolunde::ui {

// On the user interface thread. True when the time ran out (or the user
// chose OK), false when cancelled.
bool RunPowerOffCountdown(HWND owner, const std::string& caption,
                          const std::function<std::string(int secondsLeft)>& text, int seconds);

}  // namespace tavrolunde::ui
