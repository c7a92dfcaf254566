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
  // "Low priority": the jobs' work runs at the lowest CPU priority, which
  // slows it on a busy machine but never starves it, while the thread that
  // calls this (the window's) keeps its own. Applies to a job that runs now
  // and to later ones; a running job may keep the low priority until it ends
  // where the system lets no unprivileged thread raise its priority again.
  virtual void SetLowPriority(bool low) = 0;
  // Called by the thread that is about to run a job: it takes the priority
  // set above, and so do the threads it starts.
  virtual void EnterJob() {}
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
