// The local file name a URL gets in the store. Whatever the URL, the name must
// stay one plain name inside the store's folder: no separator, no "." or "..",
// no control byte, and within its length bounds.
#include <cstdlib>

#include "fuzz_support.h"
#include "platform/posix/cache_file_name.h"

namespace {

using namespace tavrolunde::platform;

void CheckName(const std::string& name) {
  constexpr std::size_t kMaxName = cache_names::kMaxStem + cache_names::kMaxExtension + 16;
  if (name.empty() || name.size() > kMaxName || name == "." || name == "..") std::abort();
  for (const char c : name) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto [url, extension] = tavrolunde::fuzzing::SplitInTwo(tavrolunde::fuzzing::AsText(data, size));
  const cache_names::BaseName base = cache_names::DeriveBaseName(url, extension);
  if (base.stem.size() > cache_names::kMaxStem || base.extension.size() > cache_names::kMaxExtension)
    std::abort();
  CheckName(cache_names::NumberedName(base, 0));
  CheckName(cache_names::NumberedName(base, cache_names::kLastCounter));
  CheckName(cache_names::RandomName(base, "a1b2c3d4"));
  return 0;
}
