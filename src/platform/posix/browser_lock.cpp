// The SingletonLock of a Chromium-family user-data folder: the link's target
// is "<hostname>-<pid>"; a host name may itself hold '-', so the pid is what
// follows the last one. kill(pid, 0) tells whether the process lives (EPERM:
// it lives under another user).
#include "platform/browser_lock.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <string_view>

namespace tavrolunde::platform {

namespace {

std::string ThisHost() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

bool Lives(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

}  // namespace

long BrowserHoldingFolder(const std::string& userDataFolder) {
  char target[PATH_MAX] = {};
  const ssize_t length = ::readlink((userDataFolder + "/SingletonLock").c_str(), target, sizeof target - 1);
  if (length <= 0) return 0;
  const std::string_view text(target, static_cast<std::size_t>(length));
  const std::size_t dash = text.rfind('-');
  if (dash == std::string_view::npos || text.substr(0, dash) != ThisHost()) return 0;
  long pid = 0;
  const std::string_view digits = text.substr(dash + 1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return 0;
  return Lives(pid) ? pid : 0;
}

}  // namespace tavrolunde::platform
