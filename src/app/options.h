// The options of the Options menu, declared once. Each has the name and
// first-run value it is stored under, the menu command whose check mark holds
// it while the program runs, the JobOptions field a job reads it into, and the
// console flags that set it for one run; the settings store, the job frame,
// the menu commands and the console all work from this table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/window.h"
#include "session/control_ids.h"
#include "session/session.h"

namespace tavrolunde::app {

struct OptionSpec {
  std::string_view storedName;
  uint32_t firstRunValue;
  int command;
  // False for 40010: no menu item carries it, so it reads as kMenuMissing.
  bool onMenu;
  // The field a job captures it into; null for the low priority, which is the
  // process's setting rather than a job's.
  uint32_t JobOptions::*jobField;
  // Where a job reads it among the options it captures; -1 when it does not.
  int captureStep;
  // Read back into the session as soon as it is restored at start: the
  // priority is set from it at once, and the power-off must be known before
  // any job captures it.
  bool readAtStart;
  // Console flags that check or clear it for one run (empty: none).
  std::string_view checkFlag;
  std::string_view uncheckFlag;
};

// In the order in which the settings are read and stored.
inline constexpr std::array<OptionSpec, 6> kOptions{{
    {"ShowAllURLs", platform::kMenuUnchecked, ids::kCmdShowAllUrls, true, &JobOptions::ShowAllURLs,
     1, false, "--show-all-urls", ""},
    {"DontGenerateList", platform::kMenuChecked, ids::kCmdDontGenerateList, true,
     &JobOptions::DontGenerateList, 2, false, "--no-report", "--report"},
    {"UseSystemColors", platform::kMenuUnchecked, ids::kCmdUseSystemColors, true,
     &JobOptions::UseSystemColors, 3, false, "--system-colors", ""},
    {"WebSitesSelection", platform::kMenuUnchecked, ids::kCmdWebSitesSelection, false,
     &JobOptions::WebSitesSelection, 0, false, "", ""},
    {"LowPriority", platform::kMenuChecked, ids::kCmdLowPriority, true, nullptr, -1, true, "", ""},
    {"Shut down Windows when done", platform::kMenuUnchecked, ids::kCmdShutDown, true,
     &JobOptions::ShutDownWhenDone, 4, true, "", ""},
}};

// One value per option, in the table's order.
using OptionValues = std::array<uint32_t, kOptions.size()>;

// The option the menu command stands for; null for any other command.
const OptionSpec* OptionOfCommand(int command);

// The option's live value: its JobOptions field, or the low-priority flag.
uint32_t& ValueIn(Session& session, const OptionSpec& option);

}  // namespace tavrolunde::app
