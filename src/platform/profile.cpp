// The profile named by the environment, the same on every platform; what a
// profile means is each platform's own (profile_paths.h on Linux).
#include "platform/profile.h"

#include <cstdlib>

namespace tavrolunde::platform {

Profile DefaultProfile() {
  const char* folder = std::getenv("TAVROLUNDE_PROFILE");
  return Profile{folder ? folder : ""};
}

}  // namespace tavrolunde::platform
