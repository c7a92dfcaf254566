// The operating system's services for a console run. A console import must not
// start a browser unless asked (--open); the report's path is printed from the
// job's outcome either way.
#pragma once

#include <string>

#include "platform/system.h"

namespace tavrolunde::console {

class ConsoleSystem : public platform::System {
 public:
  ConsoleSystem(platform::System& real, bool openPages) : real_(real), openPages_(openPages) {}

  void SetLowPriority(bool low) override { real_.SetLowPriority(low); }
  // The job's thread takes "Low priority" here, as a window's job does.
  void EnterJob() override { real_.EnterJob(); }
  void OpenUrl(const std::string& url) override;
  void OpenCachedPage(const std::string& url, const std::string& localFile) override;
  void PowerOff() override { real_.PowerOff(); }

 private:
  platform::System& real_;
  const bool openPages_;
};

}  // namespace tavrolunde::console
