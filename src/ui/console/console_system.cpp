// Pages are opened only when the command line asked for it.
#include "ui/console/console_system.h"

namespace tavrolunde::console {

void ConsoleSystem::OpenUrl(const std::string& url) {
  if (openPages_) real_.OpenUrl(url);
}

void ConsoleSystem::OpenCachedPage(const std::string& url, const std::string& localFile) {
  if (openPages_) real_.OpenCachedPage(url, localFile);
}

}  // namespace tavrolunde::console
