// The program icon (a parcel in a blue tile with an arrow dropping into it) at
// its two drawn sizes, 32 and 16 pixels; icons/make_icons.py draws them.
#pragma once

#include <QIcon>

namespace tavrolunde::ui {

QIcon ProgramIcon();

}  // namespace tavrolunde::ui
