// The 32-bit hash the disk cache keeps of each key in the entry's header:
// Paul Hsieh's SuperFastHash seeded with the length, whose 1 to 3 trailing
// bytes are taken as signed chars (so keys ending in bytes >= 0x80 hash as the
// cache's own code hashes them, not as the published reference does).
#pragma once

#include <cstdint>
#include <string_view>

namespace tavrolunde::platform::chromium {

uint32_t SuperFastHash(std::string_view bytes);

}  // namespace tavrolunde::platform::chromium
