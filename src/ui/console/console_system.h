// The operating system's services for a console run. A console import must not
// start a browser unless asked (--open), yet the program still needs to know
// that a report was written and where: the report writer's request to open it
// is that signal.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/system.h"

namespace tavrolunde::console {

class ConsoleSystem : public platform::System {
 public:
  ConsoleSystem(platform::System& real, bool openPages) : real_(real), openPages_(openPages) {}

  void SetLowPriority(bool low) override { real_.SetLowPriority(low); }
  void OpenUrl(const std::string& url) override;
  void OpenCachedPage(const std::string& url, const std::string& localFile) override;
  void PowerOff() override { real_.PowerOff(); }

  // The URL of the last cached page the program asked to open.
  std::optional<std::string> PageToOpen() const;

 private:
  platform::System& real_;
  const bool openPages_;
  mutable std::mutex mutex_;
  std::optional<std::string> pageToOpen_;
};

}  // namespace tavrolunde::console
