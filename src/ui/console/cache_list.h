// `tavrolunde caches`: the caches a run can work on, one line each, with the
// name that --cache takes.
#pragma once

#include "platform/profile.h"

namespace tavrolunde::console {

int RunCaches(const platform::Profile& profile);

}  // namespace tavrolunde::console
