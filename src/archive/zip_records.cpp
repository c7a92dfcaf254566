// Parsing of end records, ZIP64 fields and local headers, each by its fixed
// layout in APPNOTE. Every length comes from the file and is bounded by what
// the file holds before anything is read on its word.
#include "archive/zip_records.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tavrolunde::archive {
namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kLocatorSignature = 0x07064b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kDescriptorSignature = 0x08074b50;
constexpr std::size_t kEndSize = 22, kLocatorSize = 20, kZip64EndSize = 56, kLocalSize = 30;
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr uint16_t kZip64FieldId = 1;
constexpr uint32_t kDescriptorFlag = 0x0008;

uint64_t Get(const unsigned char* bytes, int size) { return LittleEndian(bytes, size); }

// Points the classic record's fields at the ZIP64 end record where a locator
// stands right before it; false when the locator points at nothing sound.
bool ReadZip64End(const ReadBytesAt& read, uint64_t endOffset, ArchiveEnd& end) {
  if (endOffset < kLocatorSize) return true;
  std::array<unsigned char, kLocatorSize> locator{};
  if (!read(endOffset - kLocatorSize, locator.data(), locator.size()) ||
      Get(locator.data(), 4) != kLocatorSignature) {
    return true;  // no locator: a classic archive
  }
  const uint64_t recordOffset = Get(locator.data() + 8, 8);
  std::array<unsigned char, kZip64EndSize> record{};
  if (recordOffset > endOffset || !read(recordOffset, record.data(), record.size()) ||
      Get(record.data(), 4) != kZip64EndSignature) {
    return false;
  }
  end.entries = Get(record.data() + 32, 8);
  end.centralSize = Get(record.data() + 40, 8);
  end.centralOffset = Get(record.data() + 48, 8);
  end.zip64 = true;
  if (end.centralOffset > recordOffset || end.centralSize > recordOffset - end.centralOffset) return false;
  end.base = recordOffset - (end.centralOffset + end.centralSize);
  return true;
}

// The data descriptor behind `dataEnd`: CRC-32 and both sizes, with or
// without its signature, the sizes 4 or (ZIP64) 8 bytes wide.
bool DescriptorAgrees(const ReadBytesAt& read, const ExpectedLocal& expected, uint64_t dataEnd) {
  std::array<unsigned char, 24> bytes{};
  for (const bool signed_ : {true, false}) {
    for (const int width : {4, 8}) {
      const std::size_t size = (signed_ ? 4 : 0) + 4 + 2 * static_cast<std::size_t>(width);
      if (!read(dataEnd, bytes.data(), size)) continue;
      const unsigned char* at = bytes.data();
      if (signed_) {
        if (Get(at, 4) != kDescriptorSignature) continue;
        at += 4;
      }
      if (Get(at, 4) == expected.crc && Get(at + 4, width) == expected.compressed &&
          Get(at + 4 + width, width) == expected.uncompressed) {
        return true;
      }
    }
  }
  return false;
}

// A local size as the header gives it: its own field, or its ZIP64 field when
// saturated, or (with a descriptor) zero for "look behind the data".
bool LocalSizeAgrees(uint64_t local, uint64_t expected, bool descriptor) {
  return local == expected || (descriptor && local == 0);
}

}  // namespace

uint64_t LittleEndian(const unsigned char* bytes, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

std::optional<ArchiveEnd> FindArchiveEnd(const ReadBytesAt& read, uint64_t fileSize) {
  if (fileSize < kEndSize) return std::nullopt;
  const auto tailSize = static_cast<std::size_t>(std::min<uint64_t>(fileSize, kEndSize + kMaxComment));
  std::vector<unsigned char> tail(tailSize);
  const uint64_t tailStart = fileSize - tailSize;
  if (!read(tailStart, tail.data(), tail.size())) return std::nullopt;
  for (std::size_t at = tailSize - kEndSize + 1; at-- > 0;) {
    if (Get(tail.data() + at, 4) != kEndSignature) continue;
    ArchiveEnd end;
    const unsigned char* record = tail.data() + at;
    end.entries = Get(record + 10, 2);
    end.centralSize = Get(record + 12, 4);
    end.centralOffset = Get(record + 16, 4);
    end.recordEnd = tailStart + at + kEndSize + Get(record + 20, 2);
    const uint64_t endOffset = tailStart + at;
    if (end.centralOffset + end.centralSize <= endOffset) {
      end.base = endOffset - (end.centralOffset + end.centralSize);
    }
    if (!ReadZip64End(read, endOffset, end)) return std::nullopt;
    return end;
  }
  return std::nullopt;
}

bool ApplyZip64Field(std::span<const unsigned char> extra, WideFields& fields) {
  uint64_t* wide[] = {&fields.uncompressed, &fields.compressed, &fields.localOffset};
  const bool saturated = std::any_of(std::begin(wide), std::end(wide),
                                     [](const uint64_t* field) { return *field == kSaturated32; });
  if (!saturated) return true;
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const auto id = static_cast<uint16_t>(Get(extra.data() + at, 2));
    const auto length = static_cast<std::size_t>(Get(extra.data() + at + 2, 2));
    at += 4;
    if (length > extra.size() - at) return false;
    if (id == kZip64FieldId) {
      std::size_t used = 0;
      for (uint64_t* field : wide) {
        if (*field != kSaturated32) continue;
        if (used + 8 > length) return false;
        *field = Get(extra.data() + at + used, 8);
        used += 8;
      }
      return true;
    }
    at += length;
  }
  return false;
}

LocalCheck CheckLocalHeader(const ReadBytesAt& read, const ExpectedLocal& expected, uint64_t& dataStart) {
  std::array<unsigned char, kLocalSize> header{};
  if (!read(expected.offset, header.data(), header.size()) || Get(header.data(), 4) != kLocalSignature) {
    return LocalCheck::Damaged;
  }
  const auto flags = static_cast<uint32_t>(Get(header.data() + 6, 2));
  const bool descriptor = (flags & kDescriptorFlag) != 0;
  const auto nameLength = static_cast<std::size_t>(Get(header.data() + 26, 2));
  const auto extraLength = static_cast<std::size_t>(Get(header.data() + 28, 2));
  if (Get(header.data() + 8, 2) != expected.method || nameLength != expected.name.size()) {
    return LocalCheck::Damaged;
  }
  if (!(Get(header.data() + 14, 4) == expected.crc || (descriptor && Get(header.data() + 14, 4) == 0))) {
    return LocalCheck::Damaged;
  }
  std::string name(nameLength, '\0');
  if (!read(expected.offset + kLocalSize, name.data(), name.size()) || name != expected.name) {
    return LocalCheck::Damaged;
  }
  dataStart = expected.offset + kLocalSize + nameLength + extraLength;
  std::vector<unsigned char> extra(extraLength);
  if (!read(expected.offset + kLocalSize + nameLength, extra.data(), extra.size())) {
    return LocalCheck::ExtraUnreadable;
  }
  WideFields local{Get(header.data() + 22, 4), Get(header.data() + 18, 4), 0};
  // A writer that reserved a ZIP64 field keeps the classic sizes where they
  // fit; only saturated ones are looked up.
  if (!ApplyZip64Field(extra, local)) return LocalCheck::Damaged;
  if (!LocalSizeAgrees(local.compressed, expected.compressed, descriptor) ||
      !LocalSizeAgrees(local.uncompressed, expected.uncompressed, descriptor)) {
    return LocalCheck::Damaged;
  }
  if (descriptor && !DescriptorAgrees(read, expected, dataStart + expected.compressed)) {
    return LocalCheck::Damaged;
  }
  return LocalCheck::Sound;
}

}  // namespace tavrolunde::archive
