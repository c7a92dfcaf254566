// The settings of the current user under "Software\Tavrolunde": the last
// archive path, the language file and the option check states (app/options.h
// names them).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace tavrolunde::app {

inline constexpr const char* kSettingsKey = "Software\\Tavrolunde";
inline constexpr const char* kLastPathSetting = "LastFileName";
inline constexpr const char* kLanguageSetting = "Language";
inline constexpr const char* kCacheSetting = "Cache";

void SaveTextSetting(platform::Registry& registry, std::string_view subKey, std::string_view name,
                     std::string_view text);
void SaveNumberSetting(platform::Registry& registry, std::string_view subKey,
                       std::string_view name, uint32_t number);
std::string LoadTextSetting(platform::Registry& registry, std::string_view subKey,
                            std::string_view name);
uint32_t LoadNumberSetting(platform::Registry& registry, std::string_view subKey,
                           std::string_view name, uint32_t defaultValue);

}  // namespace tavrolunde::app
