// Standard error is unbuffered in C, so each write reaches the terminal at once
// and in order with what the interrupt handler may write.
#include "ui/console/console_streams.h"

#include <cstdio>

#include "platform/terminal.h"

namespace tavrolunde::console {

bool StandardStreams::InputIsTerminal() { return platform::StandardInputIsTerminal(); }
bool StandardStreams::ErrorIsTerminal() { return platform::StandardErrorIsTerminal(); }
int StandardStreams::Columns() { return platform::TerminalColumns(); }

void StandardStreams::WriteError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

bool StandardStreams::ReadAnswer(std::string& line) { return platform::ReadInputLine(line); }

int StandardStreams::Interrupts() { return platform::InterruptCount(); }

}  // namespace tavrolunde::console
