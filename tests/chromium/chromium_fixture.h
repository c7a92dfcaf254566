// Real entry files that Chromium 156 wrote while it browsed a small local
// site (tests/fixtures/chromium/Cache_Data), and ways to read and damage them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_profile.h"

namespace tavrolunde::testing {

inline std::string FixtureFolder() {
  return std::string(TAVROLUNDE_SOURCE_DIR) + "/tests/fixtures/chromium/Cache_Data/";
}

// Paths of the fixture's entry files, sorted.
inline std::vector<std::string> FixtureEntries() {
  std::vector<std::string> paths;
  for (const auto& item : std::filesystem::directory_iterator(FixtureFolder())) {
    const std::string name = item.path().filename().string();
    if (name.ends_with("_0")) paths.push_back(FixtureFolder() + name);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// A copy of the fixture's cache folder (entries and `index`) in `folder`.
inline void CopyFixtureCache(const std::string& folder) {
  std::filesystem::create_directories(folder);
  for (const auto& item : std::filesystem::directory_iterator(FixtureFolder())) {
    std::filesystem::copy_file(item.path(), std::filesystem::path(folder) / item.path().filename());
  }
}

inline void PutLittleEndian32(std::string& bytes, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

inline uint32_t GetLittleEndian32(const std::string& bytes, std::size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace tavrolunde::testing
