// The settings of the current user: the last archive path, the language file
// and the six option check states, under "Software\Tavrolunde".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace tavrolunde::app {

inline constexpr const char* kSettingsKey = "Software\\Tavrolunde";
inline constexpr const char* kLastPathSetting = "LastFileName";
inline constexpr const char* kLanguageSetting = "Language";

void SaveTextSetting(platform::Registry& registry, std::string_view subKey, std::string_view name,
                     std::string_view text);
void SaveNumberSetting(platform::Registry& registry, std::string_view subKey,
                       std::string_view name, uint32_t number);
std::string LoadTextSetting(platform::Registry& registry, std::string_view subKey,
                            std::string_view name);
uint32_t LoadNumberSetting(platform::Registry& registry, std::string_view subKey,
                           std::string_view name, uint32_t defaultValue);

// One option value: its registry name, the menu command it belongs to and its
// first-run default. In the order in which they are read and written.
struct OptionSetting {
  const char* name;
  int command;
  uint32_t defaultValue;
};
extern const OptionSetting kOptionSettings[6];

}  // namespace tavrolunde::app
