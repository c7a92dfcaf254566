/*
 * Appends one text per action to a list, so that a test can check which actions were asked for and
 * in which order, and keeps the last priority and a count of power-offs beside it. The readers
 * take the same mutex as the actions and return copies, so a test may read while another thread is
 * still calling.
 */
#include "support/fake_system.h"

namespace tavrolunde::testing {

void FakeSystem::SetLowPriority(bool low) {
  std::lock_guard lock(mutex_);
  low_ = low;
  actions_.push_back(std::string("LowPriority(") + (low ? "1" : "0") + ")");
}
void FakeSystem::OpenUrl(const std::string& url) {
  std::lock_guard lock(mutex_);
  actions_.push_back("OpenUrl(" + url + ")");
}
void FakeSystem::OpenCachedPage(const std::string& url, const std::string& localFile) {
  std::lock_guard lock(mutex_);
  actions_.push_back("OpenCachedPage(" + url + "," + localFile + ")");
}
void FakeSystem::PowerOff() {
  std::lock_guard lock(mutex_);
  ++powerOffs_;
  actions_.push_back("PowerOff()");
}
std::vector<std::string> FakeSystem::Actions() const {
  std::lock_guard lock(mutex_);
  return actions_;
}
int FakeSystem::PowerOffs() const {
  std::lock_guard lock(mutex_);
  return powerOffs_;
}
bool FakeSystem::LowPriority() const {
  std::lock_guard lock(mutex_);
  return low_;
}

}  // namespace tavrolunde::testing
