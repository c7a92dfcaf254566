/*
 * Looks up option rows by menu command, and each row's live session value.
 */
#include "app/options.h"

namespace tavrolunde::app {

const OptionSpec* OptionOfCommand(int command) {
  for (const OptionSpec& option : kOptions) {
    if (option.command == command) return &option;
  }
  return nullptr;
}

uint32_t& ValueIn(Session& session, const OptionSpec& option) {
  // Every row with a null jobField would share lowPriority.
  return option.jobField ? session.options.*option.jobField : session.lowPriority;
}

}  // namespace tavrolunde::app
