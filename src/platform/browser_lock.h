// Whether a running browser holds a profile. A Chromium-family browser marks
// its user-data folder with a SingletonLock symlink to "<hostname>-<pid>"
// while it runs, and leaves it behind when it is killed, so only a live
// process on this host counts: writing beside it would be lost or undone.
#pragma once

#include <string>

namespace tavrolunde::platform {

// The pid of the live process on this host that the folder's lock names;
// 0 when there is none (no lock, another host, a dead process).
long BrowserHoldingFolder(const std::string& userDataFolder);

}  // namespace tavrolunde::platform
