// The list of caches is for reading and for scripts alike: fixed columns, the
// name first (what --cache takes), the folder last since it may hold blanks.
// Sizes are in MB with a point, as the size command prints them.
#include "ui/console/cache_list.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <string>

#include "platform/browser_caches.h"
#include "ui/console/help_text.h"

namespace tavrolunde::console {

namespace {

std::string Megabytes(uint64_t bytes) {
  std::array<char, 64> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(),
                                    static_cast<double>(bytes) / 1048576.0, std::chars_format::fixed, 2);
  return std::string(digits.data(), result.ptr) + " MB";
}

std::string Padded(std::string text, std::size_t width, bool right = false) {
  if (text.size() >= width) return text + " ";
  const std::string blanks(width - text.size(), ' ');
  return (right ? blanks + text : text + blanks) + " ";
}

}  // namespace

int RunCaches(const platform::Profile& profile) {
  std::string text = Padded("NAME", 24) + Padded("BROWSER", 20) + Padded("PROFILE", 12) +
                     Padded("ENTRIES", 9, true) + Padded("SIZE", 12, true) + "FOLDER\n";
  for (const platform::FoundCache& found : platform::FindCaches(profile)) {
    const platform::CacheChoice& choice = found.choice;
    text += Padded(choice.name, 24) + Padded(choice.browser.empty() ? "Tavrolunde" : choice.browser, 20) +
            Padded(choice.profileName.empty() ? "-" : choice.profileName, 12) +
            Padded(std::to_string(found.entries), 9, true) + Padded(Megabytes(found.bytes), 12, true) +
            choice.cacheFolder + "\n";
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return kExitDone;
}

}  // namespace tavrolunde::console
