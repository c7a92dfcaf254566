// SHA-1 (FIPS 180-4) over a whole message held in memory: cache keys are
// short, so no streaming interface is needed.
#include <bit>
#include <cstring>

#include "platform/chromium/digests.h"
#include "platform/chromium/message_blocks.h"

namespace tavrolunde::platform::chromium {

namespace {

void Sha1Block(std::array<uint32_t, 5>& state, const uint8_t* block) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i) w[i] = LoadBigEndian32(block + 4 * i);
  // Each later word mixes four earlier ones, so the 16 words of the block must be loaded first.
  for (int i = 16; i < 80; ++i) w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f = 0, k = 0;
    if (i < 20) {
      f = (b & c) | (~b & d), k = 0x5a827999;
    } else if (i < 40) {
      f = b ^ c ^ d, k = 0x6ed9eba1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d), k = 0x8f1bbcdc;
    } else {
      f = b ^ c ^ d, k = 0xca62c1d6;
    }
    // The new word needs the old values of all five variables, so it is computed before they
    // shift. The shift then runs from e back to a, so that each variable takes its neighbour's
    // value before that is overwritten.
    const uint32_t t = std::rotl(a, 5) + f + e + k + w[i];
    e = d, d = c, c = std::rotl(b, 30), b = a, a = t;
  }
  // Adding to the old state, not replacing it, chains the blocks, which must therefore come in
  // message order.
  state[0] += a, state[1] += b, state[2] += c, state[3] += d, state[4] += e;
}

}  // namespace

// An empty message still hashes one block, made of padding alone.
Sha1Digest Sha1(std::string_view bytes) {
  std::array<uint32_t, 5> state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
  ForEachPaddedBlock(bytes, [&state](const uint8_t* block) { Sha1Block(state, block); });
  Sha1Digest digest;
  for (int i = 0; i < 5; ++i) StoreBigEndian32(state[i], digest.data() + 4 * i);
  return digest;
}

}  // namespace tavrolunde::platform::chromium
