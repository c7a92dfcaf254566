// The settings-file parser on arbitrary text. Whatever it accepts must come
// back the same through writing and reading again, because every save rewrites
// the whole file from what was read.
#include <cstdlib>

#include "fuzz_support.h"
#include "platform/posix/registry_text.h"
#include "text/ascii.h"

namespace {

using tavrolunde::platform::registry_text::Key;

constexpr std::size_t kValuesLookedUp = 16;

const Key& FirstKeyNamed(const std::vector<Key>& keys, std::string_view path) {
  for (const Key& key : keys) {
    if (tavrolunde::ascii::EqualsIgnoringCase(key.path, path)) return key;
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace tavrolunde::platform;
  const auto keys = registry_text::Parse(tavrolunde::fuzzing::AsText(data, size));
  if (!keys) return 0;
  for (std::size_t k = 0; k < keys->size() && k < kValuesLookedUp; ++k) {
    const registry_text::Key& key = (*keys)[k];
    // Of keys named alike only the first counts, as it does for values.
    if (&FirstKeyNamed(*keys, key.path) != &key) continue;
    // A few keys and values: every lookup walks them, and a check of all of
    // them would make the target itself quadratic.
    for (std::size_t v = 0; v < key.values.size() && v < kValuesLookedUp; ++v) {
      const registry_text::Value& value = key.values[v];
      const std::string* found = registry_text::FindData(*keys, key.path, value.name);
      if (found == nullptr) std::abort();
      registry_text::TextOf(*found);
      registry_text::NumberOf(*found);
    }
  }
  const std::string written = registry_text::Serialize(*keys);
  const auto again = registry_text::Parse(written);
  if (!again || registry_text::Serialize(*again) != written) std::abort();

  auto changed = *keys;
  registry_text::SetData(changed, "HKEY_CURRENT_USER\\Software\\Tavrolunde", "Language",
                         registry_text::TextData("german.lng"));
  if (!registry_text::Parse(registry_text::Serialize(changed))) std::abort();
  return 0;
}
