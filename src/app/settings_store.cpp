// The settings store over the registry port. Each helper opens and closes the
// key itself, so a value written by another run in between is always seen.
#include "app/settings_store.h"

namespace tavrolunde::app {

void SaveTextSetting(platform::Registry& registry, std::string_view subKey, std::string_view name,
                     std::string_view text) {
  registry.SaveText(subKey, name, text);
}

void SaveNumberSetting(platform::Registry& registry, std::string_view subKey, std::string_view name,
                       uint32_t number) {
  registry.SaveNumber(subKey, name, number);
}

std::string LoadTextSetting(platform::Registry& registry, std::string_view subKey,
                            std::string_view name) {
  return registry.LoadText(subKey, name).value_or(std::string());
}

uint32_t LoadNumberSetting(platform::Registry& registry, std::string_view subKey,
                           std::string_view name, uint32_t defaultValue) {
  return registry.LoadNumber(subKey, name).value_or(defaultValue);
}

}  // namespace tavrolunde::app
