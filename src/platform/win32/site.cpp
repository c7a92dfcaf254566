// Registrable domains in the Windows build, which has no Public Suffix List:
// the last two labels of a name, or the last three where the second-level
// label is one of the common registry labels (`co.uk`, `com.au`). IP
// addresses and single labels stand for themselves. Keys made here can miss
// a site the list would split otherwise; an entry keeps the key it came with.
#include "platform/site.h"

#include <algorithm>
#include <array>

namespace tavrolunde::platform {

namespace {

constexpr std::array<std::string_view, 8> kRegistryLabels = {"co", "com", "net", "org",
                                                             "ac", "gov", "edu", "ne"};

bool IsAddress(std::string_view host) {
  if (!host.empty() && host.front() == '[') return true;
  return std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

}  // namespace

std::string RegistrableDomain(std::string_view host) {
  if (IsAddress(host)) return std::string(host);
  const std::size_t last = host.rfind('.');
  if (last == std::string_view::npos || last == 0) return std::string(host);
  std::size_t start = host.rfind('.', last - 1);
  const std::string_view second =
      host.substr(start == std::string_view::npos ? 0 : start + 1,
                  last - (start == std::string_view::npos ? 0 : start + 1));
  const bool country = host.size() - last - 1 == 2;
  if (country && start != std::string_view::npos && start > 0 &&
      std::find(kRegistryLabels.begin(), kRegistryLabels.end(), second) != kRegistryLabels.end()) {
    start = host.rfind('.', start - 1);
  }
  return std::string(start == std::string_view::npos ? host : host.substr(start + 1));
}

}  // namespace tavrolunde::platform
