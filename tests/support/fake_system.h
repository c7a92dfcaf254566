// The operating system's actions for tests: recorded, never carried out. No
// test can reach the real power-off through it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/system.h"

namespace tavrolunde::testing {

class FakeSystem : public platform::System {
 public:
  void SetLowPriority(bool low) override;
  void OpenUrl(const std::string& url) override;
  void OpenCachedPage(const std::string& url, const std::string& localFile) override;
  void PowerOff() override;

  std::vector<std::string> Actions() const;  // "LowPriority(1)", "OpenUrl(...)", "PowerOff()"
  int PowerOffs() const;
  bool LowPriority() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> actions_;
  int powerOffs_ = 0;
  bool low_ = false;
};

}  // namespace tavrolunde::testing
