// Typed settings values of the current user under a key path, the way the
// registry keeps them. Value names are matched without regard to case.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/profile.h"

namespace tavrolunde::platform {

class Registry {
 public:
  virtual ~Registry() = default;
  // Failures are silent: settings are best effort.
  virtual void SaveText(std::string_view subKey, std::string_view name, std::string_view text) = 0;
  virtual void SaveNumber(std::string_view subKey, std::string_view name, uint32_t number) = 0;
  // Nothing when the key or value is missing or holds the other type.
  virtual std::optional<std::string> LoadText(std::string_view subKey, std::string_view name) = 0;
  virtual std::optional<uint32_t> LoadNumber(std::string_view subKey, std::string_view name) = 0;
};

// The settings of the profile.
std::unique_ptr<Registry> OpenRegistry(const Profile& profile);

}  // namespace tavrolunde::platform
