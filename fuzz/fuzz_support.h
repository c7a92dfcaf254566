// What the fuzz targets share: a private scratch folder for the process, files
// written into it, and ports that answer without a person or a disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/url_history.h"

namespace tavrolunde::fuzzing {

// A folder of this process under the temporary folder, removed at exit.
// Ends without a separator.
const std::string& ScratchFolder();

// Writes `bytes` to `name` inside the scratch folder and returns its path.
std::string WriteScratchFile(std::string_view name, std::string_view bytes);

inline std::string_view AsText(const uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Splits the input at its first "\n--\n", so that one input carries two
// texts; without the mark the second is empty.
std::pair<std::string_view, std::string_view> SplitInTwo(std::string_view input);

class ForgetfulHistory : public platform::UrlHistory {
 public:
  bool AddUrl(std::string_view, std::string_view) override { return true; }
};

}  // namespace tavrolunde::fuzzing
