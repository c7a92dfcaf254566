// Services of the operating system around the program: process priority, the
// shell's "Open", and powering the machine off. Behind an interface so that
// tests never touch the real ones.
#pragma once

#include <memory>
#include <string>

namespace tavrolunde::platform {

class System {
 public:
  virtual ~System() = default;
  // Idle priority for every thread of the process, or back to normal.
  virtual void SetLowPriority(bool low) = 0;
  // Opens a URL in the default browser; failures are silent.
  virtual void OpenUrl(const std::string& url) = 0;
  // Opens a page that the URL cache holds: its URL where the browser can fetch
  // it from the cache, its local file where it cannot.
  virtual void OpenCachedPage(const std::string& url, const std::string& localFile) = 0;
  // Starts a forced power-off; returns in every case.
  virtual void PowerOff() = 0;
};

std::unique_ptr<System> CreateSystem();

}  // namespace tavrolunde::platform
