// Pages are opened only when the command line asked for it; the request is
// remembered either way.
#include "ui/console/console_system.h"

namespace tavrolunde::console {

void ConsoleSystem::OpenUrl(const std::string& url) {
  if (openPages_) real_.OpenUrl(url);
}

void ConsoleSystem::OpenCachedPage(const std::string& url, const std::string& localFile) {
  {
    std::lock_guard lock(mutex_);
    pageToOpen_ = url;
  }
  if (openPages_) real_.OpenCachedPage(url, localFile);
}

std::optional<std::string> ConsoleSystem::PageToOpen() const {
  std::lock_guard lock(mutex_);
  return pageToOpen_;
}

}  // namespace tavrolunde::console
