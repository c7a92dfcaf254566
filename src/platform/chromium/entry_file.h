// The `<hash>_0` file of a disk-cache entry (format version 5):
//   0  u64 initial magic 0xfcfb6d1ba7725c30, u32 version 5, u32 key length,
//      u32 SuperFastHash(key), u32 0
//  24  key bytes, no terminator
//      stream 1, the body, as received
//      EOF record of stream 1: u64 final magic 0xf4fa6f45970d41d8, u32 flags
//      (bit 0: CRC valid), u32 CRC-32 of the body, u32 size (written 0), u32 0
//      stream 0, the pickled response info
//      SHA-256 of the key, when the EOF record of stream 0 has flag bit 1
//      EOF record of stream 0 (flags 3 as written; size = stream 0's size)
// A reader finds the streams from the end. An entry being written by a running
// browser, or damaged, fails a check here and is passed over, never guessed at.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace tavrolunde::platform::chromium {

inline constexpr std::size_t kEntryHeaderSize = 24;
inline constexpr std::size_t kEndRecordSize = 24;
inline constexpr std::size_t kKeyDigestSize = 32;
// Longer keys are refused rather than read: a URL this long is no page.
inline constexpr uint32_t kMaxKeyLength = 1u << 20;
// So is a response info this large (it holds headers and certificates).
inline constexpr uint32_t kMaxResponseInfoSize = 16u << 20;

struct EntryLayout {
  std::string key;
  uint64_t bodyOffset = 0;
  uint64_t bodySize = 0;
  bool bodyHasCrc = false;
  uint32_t bodyCrc = 0;
  std::string responseInfo;  // stream 0, CRC and key digest checked
};

enum class EntryCheck {
  Ok,
  Unreadable,       // the file could not be read
  BadHeader,        // initial magic, or a file too short for header and records
  UnknownVersion,   // header version other than 5
  BadKey,           // key length out of bounds or key hash wrong
  BadEndRecord,     // final magic, unknown flag bits, or a stream size out of bounds
  BadCrc,           // stream 0's CRC-32 wrong
  BadKeyDigest,     // the SHA-256 of the key wrong
};

// Reads the layout of the open entry file of `fileSize` bytes: header, key and
// both end records, stream 0 with its CRC and the key's digest. The body is
// not read: its CRC is for whoever reads it.
EntryCheck ReadEntryLayout(File& file, uint64_t fileSize, EntryLayout& layout);

// The bytes before the body, and those after it, as the browser writes them.
std::string EntryHead(std::string_view key);
std::string EntryTail(uint32_t bodyCrc, std::string_view responseInfo, std::string_view key);

// The entry hash (the first 8 bytes of SHA-1(key), little-endian) as the
// file-name stem, "%016x".
std::string EntryHashName(std::string_view key);

}  // namespace tavrolunde::platform::chromium
