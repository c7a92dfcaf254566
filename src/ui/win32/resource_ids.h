/* Resource numbers shared by the resource script and the C++ code; the
   control and command ids inside the templates are those of
   session/control_ids.h. Plain macros: the resource compiler reads this too. */
#pragma once

#define TAVROLUNDE_ABOUT_DIALOG 100
#define TAVROLUNDE_MAIN_DIALOG 102
#define TAVROLUNDE_MAIN_MENU 103
#define TAVROLUNDE_ICON 128
