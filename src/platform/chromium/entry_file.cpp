// Reading and writing the `<hash>_0` entry file; the layout is in entry_file.h.
// Every length in a file is checked against the file's size before it is used.
#include "platform/chromium/entry_file.h"

#include <cstring>

#include <zlib.h>

#include "platform/chromium/digests.h"
#include "platform/chromium/super_fast_hash.h"

namespace tavrolunde::platform::chromium {

namespace {

// Append writes these two magics and the version, and the readers compare them exactly, so
// changing one makes every entry already on disk fail its check.
constexpr uint64_t kInitialMagic = 0xfcfb6d1ba7725c30ULL;
constexpr uint64_t kFinalMagic = 0xf4fa6f45970d41d8ULL;
constexpr uint32_t kEntryVersion = 5;
constexpr uint32_t kEndHasCrc = 1;
constexpr uint32_t kEndHasKeyDigest = 2;

// Holds the first 20 bytes of a 24-byte end record. The last four are written as zero and not
// looked at when reading. It is filled field by field, so its in-memory padding has no bearing on
// the file.
struct EndRecord {
  uint64_t magic = 0;
  uint32_t flags = 0;
  uint32_t crc = 0;
  uint32_t streamSize = 0;
};

// Copies through memcpy because p may be unaligned for T. The value is taken in the host's byte
// order without swapping, as Append writes it. The caller must have sizeof(T) bytes at p.
template <typename T>
T Load(const char* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

template <typename T>
void Append(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

EndRecord ParseEndRecord(const char* p) {
  return {Load<uint64_t>(p), Load<uint32_t>(p + 8), Load<uint32_t>(p + 12), Load<uint32_t>(p + 16)};
}

void AppendEndRecord(std::string& out, uint32_t flags, uint32_t crc, uint32_t streamSize) {
  Append(out, kFinalMagic);
  Append(out, flags);
  Append(out, crc);
  Append(out, streamSize);
  Append(out, uint32_t{0});
}

// A single Read may return fewer bytes than asked for, so this loops until size bytes are in. A
// read of zero bytes before that means the file ended early and counts as failure. On failure,
// bytes is already resized and its content is not usable.
bool ReadAt(File& file, uint64_t offset, std::size_t size, std::string& bytes) {
  bytes.resize(size);
  if (!file.Seek(offset)) return false;
  std::size_t have = 0;
  while (have < size) {
    std::size_t got = 0;
    if (!file.Read(bytes.data() + have, size - have, got) || got == 0) return false;
    have += got;
  }
  return true;
}

uint32_t Crc32(std::string_view bytes) {
  // zlib returns its starting value for a null buffer, so empty input yields 0. Its length
  // parameter is a uInt, hence the pieces of at most 1 GiB, with the running CRC carried from one
  // to the next.
  uLong crc = crc32(0, nullptr, 0);
  while (!bytes.empty()) {
    const auto piece = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), piece);
    bytes.remove_prefix(piece);
  }
  return static_cast<uint32_t>(crc);
}

EntryCheck ReadHeadAndKey(File& file, uint64_t fileSize, EntryLayout& layout) {
  std::string head;
  // The minimum is 24 + 2 * 24 = 72 bytes. Testing it first also keeps the unsigned subtraction in
  // the key length check below from wrapping around.
  if (fileSize < kEntryHeaderSize + 2 * kEndRecordSize) return EntryCheck::BadHeader;
  if (!ReadAt(file, 0, kEntryHeaderSize, head)) return EntryCheck::Unreadable;
  if (Load<uint64_t>(head.data()) != kInitialMagic) return EntryCheck::BadHeader;
  if (Load<uint32_t>(head.data() + 8) != kEntryVersion) return EntryCheck::UnknownVersion;
  const uint32_t keyLength = Load<uint32_t>(head.data() + 12);
  if (keyLength == 0 || keyLength > kMaxKeyLength ||
      keyLength > fileSize - kEntryHeaderSize - 2 * kEndRecordSize) {
    return EntryCheck::BadKey;
  }
  if (!ReadAt(file, kEntryHeaderSize, keyLength, layout.key)) return EntryCheck::Unreadable;
  if (SuperFastHash(layout.key) != Load<uint32_t>(head.data() + 16)) return EntryCheck::BadKey;
  layout.bodyOffset = kEntryHeaderSize + keyLength;
  return EntryCheck::Ok;
}

// Stream 0 and the key's digest, from the record at the end of the file.
EntryCheck ReadStreamZero(File& file, uint64_t fileSize, EntryLayout& layout, uint64_t& streamStart) {
  std::string bytes;
  if (!ReadAt(file, fileSize - kEndRecordSize, kEndRecordSize, bytes)) return EntryCheck::Unreadable;
  const EndRecord end = ParseEndRecord(bytes.data());
  if (end.magic != kFinalMagic || (end.flags & ~(kEndHasCrc | kEndHasKeyDigest)) != 0 ||
      end.streamSize > kMaxResponseInfoSize) {
    return EntryCheck::BadEndRecord;
  }
  // The digest sits between stream 0 and the last record, so its presence has to be known before
  // the start of stream 0 can be worked out.
  const uint64_t digestSize = (end.flags & kEndHasKeyDigest) ? kKeyDigestSize : 0;
  const uint64_t firstAfterBody = layout.bodyOffset + kEndRecordSize;
  // Guarantees that the record of stream 1 still fits after the key, so neither streamStart here
  // nor recordAt in ReadEntryLayout can fall below bodyOffset.
  if (fileSize - kEndRecordSize < firstAfterBody + digestSize + end.streamSize) {
    return EntryCheck::BadEndRecord;
  }
  streamStart = fileSize - kEndRecordSize - digestSize - end.streamSize;
  if (!ReadAt(file, streamStart, end.streamSize + digestSize, bytes)) return EntryCheck::Unreadable;
  layout.responseInfo = bytes.substr(0, end.streamSize);
  if ((end.flags & kEndHasCrc) && Crc32(layout.responseInfo) != end.crc) return EntryCheck::BadCrc;
  if (digestSize != 0) {
    const Sha256Digest digest = Sha256(layout.key);
    if (std::memcmp(digest.data(), bytes.data() + end.streamSize, kKeyDigestSize) != 0) {
      return EntryCheck::BadKeyDigest;
    }
  }
  return EntryCheck::Ok;
}

}  // namespace

// Works inwards from both ends: the header gives bodyOffset, the last record gives the start of
// stream 0, and the body is what remains. With a 40-byte key, 300 bytes of response info and a
// digest in a 1444-byte file, bodyOffset is 64, streamStart 1444 - 24 - 32 - 300 = 1088, recordAt
// 1064 and bodySize 1000. Unless the result is Ok, layout may be only partly filled.
EntryCheck ReadEntryLayout(File& file, uint64_t fileSize, EntryLayout& layout) {
  layout = EntryLayout{};
  EntryCheck check = ReadHeadAndKey(file, fileSize, layout);
  uint64_t streamStart = 0;
  if (check == EntryCheck::Ok) check = ReadStreamZero(file, fileSize, layout, streamStart);
  if (check != EntryCheck::Ok) return check;
  std::string bytes;
  const uint64_t recordAt = streamStart - kEndRecordSize;
  if (!ReadAt(file, recordAt, kEndRecordSize, bytes)) return EntryCheck::Unreadable;
  const EndRecord end = ParseEndRecord(bytes.data());
  // Only the CRC flag is accepted here, since the key digest belongs to stream 0. The record's
  // size field is ignored: the body's size comes from the offsets.
  if (end.magic != kFinalMagic || (end.flags & ~kEndHasCrc) != 0) return EntryCheck::BadEndRecord;
  layout.bodySize = recordAt - layout.bodyOffset;
  layout.bodyHasCrc = (end.flags & kEndHasCrc) != 0;
  layout.bodyCrc = end.crc;
  return EntryCheck::Ok;
}

// The key must have 1 to kMaxKeyLength bytes, or ReadHeadAndKey will refuse the finished file.
std::string EntryHead(std::string_view key) {
  std::string head;
  head.reserve(kEntryHeaderSize + key.size());
  Append(head, kInitialMagic);
  Append(head, kEntryVersion);
  Append(head, static_cast<uint32_t>(key.size()));
  Append(head, SuperFastHash(key));
  Append(head, uint32_t{0});
  head.append(key);
  return head;
}

// Takes the body's CRC instead of the body, so a caller can write the head, pass the body through
// while summing it, and append this last. The key must be the one given to EntryHead, because the
// reader checks the digest against the key in the header.
std::string EntryTail(uint32_t bodyCrc, std::string_view responseInfo, std::string_view key) {
  std::string tail;
  tail.reserve(2 * kEndRecordSize + responseInfo.size() + kKeyDigestSize);
  AppendEndRecord(tail, kEndHasCrc, bodyCrc, 0);
  tail.append(responseInfo);
  const Sha256Digest digest = Sha256(key);
  tail.append(reinterpret_cast<const char*>(digest.data()), digest.size());
  AppendEndRecord(tail, kEndHasCrc | kEndHasKeyDigest, Crc32(responseInfo),
                  static_cast<uint32_t>(responseInfo.size()));
  return tail;
}

std::string EntryHashName(std::string_view key) {
  const Sha1Digest digest = Sha1(key);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name(16, '0');
  // Little-endian: byte 7 is the most significant, printed first.
  for (int i = 0; i < 8; ++i) {
    // A digest starting 01 02 03 04 05 06 07 08 gives "0807060504030201": byte 0 lands at
    // positions 14 and 15, byte 7 at 0 and 1.
    name[2 * (7 - i)] = kHex[digest[i] >> 4];
    name[2 * (7 - i) + 1] = kHex[digest[i] & 15];
  }
  return name;
}

}  // namespace tavrolunde::platform::chromium
