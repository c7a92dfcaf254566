// SuperFastHash with signed trailing bytes; see super_fast_hash.h.
#include "platform/chromium/super_fast_hash.h"

namespace tavrolunde::platform::chromium {

namespace {

// Puts the low byte first whatever the machine's byte order: 0x34 0x12 gives 0x1234.
uint32_t Get16(const unsigned char* p) { return (uint32_t{p[1]} << 8) + p[0]; }

// Widens with the sign: 0x80 becomes 0xffffff80, so it also changes the high bits of the hash,
// while bytes below 0x80 stay the same.
uint32_t SignedByte(unsigned char c) {
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
}

}  // namespace

uint32_t SuperFastHash(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  uint32_t hash = static_cast<uint32_t>(bytes.size());
  for (std::size_t blocks = bytes.size() >> 2; blocks > 0; --blocks, data += 4) {
    hash += Get16(data);
    const uint32_t mixed = (Get16(data + 2) << 11) ^ hash;
    hash = (hash << 16) ^ mixed;
    hash += hash >> 11;
  }
  // The loop left `data` at the first byte it did not take: of 7 bytes, 4 went through it and case
  // 3 takes the rest.
  switch (bytes.size() & 3) {
    case 3:
      hash += Get16(data);
      hash ^= hash << 16;
      hash ^= SignedByte(data[2]) << 18;
      hash += hash >> 11;
      break;
    case 2:
      hash += Get16(data);
      hash ^= hash << 11;
      hash += hash >> 17;
      break;
    case 1:
      hash += SignedByte(data[0]);
      hash ^= hash << 10;
      hash += hash >> 1;
      break;
    default:
      break;
  }
  // These last steps also run when no bytes trail, spreading the final bytes over the whole hash.
  hash ^= hash << 3;
  hash += hash >> 5;
  hash ^= hash << 4;
  hash += hash >> 17;
  hash ^= hash << 25;
  hash += hash >> 6;
  return hash;
}

}  // namespace tavrolunde::platform::chromium
