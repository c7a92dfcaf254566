// The message padding SHA-1 and SHA-256 share: the message, a 0x80 byte, zeros
// and the bit length as a big-endian 64-bit number, cut into 64-byte blocks.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavrolunde::platform::chromium {

inline uint32_t LoadBigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline void StoreBigEndian32(uint32_t value, uint8_t* p) {
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
}

// Calls `take(const uint8_t* block)` for every 64-byte block of the padded message.
template <typename Take>
void ForEachPaddedBlock(std::string_view bytes, Take&& take) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  std::size_t full = bytes.size() / 64;
  for (std::size_t i = 0; i < full; ++i) take(data + 64 * i);
  std::array<uint8_t, 128> tail{};
  const std::size_t rest = bytes.size() % 64;
  if (rest != 0) std::memcpy(tail.data(), data + 64 * full, rest);
  tail[rest] = 0x80;
  const std::size_t tailSize = rest < 56 ? 64 : 128;
  const uint64_t bits = uint64_t{bytes.size()} * 8;
  for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
  take(tail.data());
  if (tailSize == 128) take(tail.data() + 64);
}

}  // namespace tavrolunde::platform::chromium
