// The text terminal a console run may sit at: whether the standard streams are
// terminals, the width of the line, reading a typed answer, and Ctrl-C. The
// interrupt handler may only touch async-signal-safe state, so it merely counts.
#pragma once

#include <string>

namespace tavrolunde::platform {

// Has a console show the program's UTF-8 output as UTF-8 (a Windows console
// otherwise reads it in its own code page); nothing elsewhere.
void UseUtf8Console();

bool StandardInputIsTerminal();
bool StandardErrorIsTerminal();

// Columns of the terminal on standard error; 0 when unknown.
int TerminalColumns();

// One line typed on standard input, without its line break. False at the end
// of the input, on a read error, or once a Ctrl-C has come (also before the
// wait began).
bool ReadInputLine(std::string& line);

// From now on the first Ctrl-C only counts (see InterruptCount); the second
// erases the terminal line on standard error and ends the process at once with
// status 130. Whichever thread the signal reaches, the program's own waits are
// restarted; ReadInputLine watches the count instead.
void CatchInterrupts();
int InterruptCount();

}  // namespace tavrolunde::platform
