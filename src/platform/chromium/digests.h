// SHA-1 and SHA-256, as the disk cache needs them: SHA-1 names an entry's file
// and SHA-256 seals its key. Our own small implementations, since no crypto
// library is available to both builds; neither is used for secrecy.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tavrolunde::platform::chromium {

using Sha1Digest = std::array<uint8_t, 20>;
using Sha256Digest = std::array<uint8_t, 32>;

Sha1Digest Sha1(std::string_view bytes);
Sha256Digest Sha256(std::string_view bytes);

}  // namespace tavrolunde::platform::chromium
