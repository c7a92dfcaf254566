// The program's version, set once in the build files (project VERSION), so the
// About box, the console's --version and the site report cannot disagree.
#pragma once

#include <string_view>

namespace tavrolunde {

inline constexpr std::string_view kProgramVersion = TAVROLUNDE_VERSION;

}  // namespace tavrolunde
