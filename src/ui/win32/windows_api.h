// <windows.h> for the window code. Its MessageBox macro would rename the
// window port's MessageBox member in these files only, so that one class
// would read differently here than in the portable code: the macro goes, and
// the system call is named MessageBoxA.
#pragma once

#include <windows.h>

#undef MessageBox
