// Writing and reading the index file of a cache archive, field by field.
// The reader trusts no length it finds: every one is checked against the fixed
// limits and against the bytes the index still holds before anything is read.
#include "transfer/index_file.h"

#include <algorithm>
#include <cstring>

namespace tavrolunde::transfer {

namespace {

std::string_view FileNamePart(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// Where the extension of a file name starts (its size when it has none): the
// last dot, unless a space or backslash comes after it.
std::size_t ExtensionStart(std::string_view fileName) {
  std::size_t start = fileName.size();
  for (std::size_t i = 0; i < fileName.size(); ++i) {
    if (fileName[i] == '\\' || fileName[i] == ' ') {
      start = fileName.size();
    } else if (fileName[i] == '.') {
      start = i;
    }
  }
  return start;
}

// At most `budget` bytes of `stem`, not ending inside a UTF-8 sequence.
std::string ShortenStem(std::string_view stem, std::size_t budget, bool keepDots) {
  std::size_t cut = budget;
  while (cut > 0 && cut < stem.size() && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  std::string shortened(stem.substr(0, cut));
  if (!keepDots) {
    for (char& c : shortened) {
      if (c == '.') c = '_';
    }
  }
  return shortened;
}

void AppendU32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

void AppendFileTime(std::string& out, FileTime time) {
  AppendU32(out, time.low);
  AppendU32(out, time.high);
}

uint32_t DecodeU32(const unsigned char* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

enum class Got { All, Short, Failed };

// Reads `size` bytes unless the index ends first; `done` gets what arrived.
Got ReadUpTo(IndexSource& source, char* buffer, std::size_t size, std::size_t& done,
             uint64_t& bytesLeft) {
  done = 0;
  while (done < size) {
    std::size_t got = 0;
    if (!source.Read(buffer + done, size - done, got)) return Got::Failed;
    if (got == 0) break;
    done += got;
  }
  bytesLeft -= done < bytesLeft ? done : bytesLeft;
  return done == size ? Got::All : Got::Short;
}

Got ReadU32(IndexSource& source, uint64_t& bytesLeft, uint32_t& value) {
  unsigned char bytes[4];
  std::size_t done = 0;
  const Got got = ReadUpTo(source, reinterpret_cast<char*>(bytes), sizeof bytes, done, bytesLeft);
  if (got == Got::All) value = DecodeU32(bytes);
  return got;
}

Got ReadFileTime(IndexSource& source, uint64_t& bytesLeft, FileTime& time) {
  const Got low = ReadU32(source, bytesLeft, time.low);
  if (low != Got::All) return low;
  return ReadU32(source, bytesLeft, time.high);
}

// A field of `length` bytes into `text`. A length beyond the rest of the index
// is a cut record and nothing is allocated for it; otherwise `text` grows a
// piece at a time as the bytes arrive.
Got ReadBytes(IndexSource& source, uint64_t& bytesLeft, uint32_t length, std::string& text) {
  constexpr std::size_t kFieldPiece = 1 << 16;
  text.clear();
  if (length > bytesLeft) return Got::Short;
  while (text.size() < length) {
    const std::size_t start = text.size();
    const std::size_t want = std::min<std::size_t>(length - start, kFieldPiece);
    text.resize(start + want);
    std::size_t done = 0;
    const Got got = ReadUpTo(source, text.data() + start, want, done, bytesLeft);
    text.resize(start + done);
    if (got != Got::All) return got;
  }
  return Got::All;
}

RecordRead Outcome(Got got) { return got == Got::Failed ? RecordRead::Damaged : RecordRead::Cut; }

}  // namespace

std::string MakeEntryName(std::string_view localFileName, uint32_t n) {
  const std::string_view fileName = FileNamePart(localFileName);
  const std::size_t extensionStart = ExtensionStart(fileName);
  std::string_view stem = fileName.substr(0, extensionStart);
  std::string_view extension = fileName.substr(extensionStart);
  const std::string number = "_" + std::to_string(n);

  if (stem.size() + number.size() + extension.size() <= kMaxEntryNameLength) {
    return std::string(stem) + number + std::string(extension);
  }
  if (number.size() + extension.size() > kMaxEntryNameLength) {
    // An extension this long cannot stay; it goes, and the stem is cut instead.
    stem = fileName;
    extension = {};
  }
  const std::size_t budget = kMaxEntryNameLength - number.size() - extension.size();
  return ShortenStem(stem, budget < stem.size() ? budget : stem.size(), !extension.empty()) +
         number + std::string(extension);
}

std::string EncodeIndexRecord(const IndexRecord& record) {
  std::string out;
  out.reserve(kRecordFixedSize + record.url.size() + 1 + record.headers.size() +
              record.entryName.size());
  AppendU32(out, static_cast<uint32_t>(record.url.size() + 1));
  out += record.url;
  out.push_back('\0');
  AppendU32(out, static_cast<uint32_t>(record.headers.size()));
  out += record.headers;
  AppendU32(out, record.entryType);
  AppendFileTime(out, record.lastModified);
  AppendFileTime(out, record.expires);
  AppendU32(out, static_cast<uint32_t>(record.entryName.size()));
  out += record.entryName;
  return out;
}

bool WriteIndexHeader(platform::File& file) {
  std::string header(kIndexVersionTag, 4);
  AppendU32(header, 0);
  return file.Write(header.data(), header.size());
}

bool WriteIndexRecord(platform::File& file, const IndexRecord& record) {
  const std::string bytes = EncodeIndexRecord(record);
  return file.Write(bytes.data(), bytes.size());
}

bool PatchRecordCount(platform::File& file, uint32_t count) {
  std::string bytes;
  AppendU32(bytes, count);
  return file.Seek(4) && file.Write(bytes.data(), bytes.size());
}

IndexHeader ReadIndexHeader(IndexSource& source, uint64_t& bytesLeft, uint32_t& count) {
  count = 0;
  char tag[4];
  std::size_t done = 0;
  if (ReadUpTo(source, tag, sizeof tag, done, bytesLeft) != Got::All ||
      std::memcmp(tag, kIndexVersionTag, sizeof tag) != 0) {
    return IndexHeader::Incompatible;
  }
  uint32_t value = 0;
  if (ReadU32(source, bytesLeft, value) == Got::All) count = value;
  return IndexHeader::Compatible;
}

RecordRead ReadIndexRecord(IndexSource& source, uint64_t& bytesLeft, IndexRecord& record) {
  record = IndexRecord{};
  uint32_t urlLength = 0;
  if (Got got = ReadU32(source, bytesLeft, urlLength); got != Got::All) return Outcome(got);
  if (urlLength == 0 || urlLength > kMaxUrlLength) return RecordRead::Damaged;
  if (Got got = ReadBytes(source, bytesLeft, urlLength, record.url); got != Got::All) {
    return Outcome(got);
  }
  // The URL is text: it ends at its first zero byte, normally the last one.
  record.url.resize(std::strlen(record.url.c_str()));

  uint32_t headerSize = 0;
  if (Got got = ReadU32(source, bytesLeft, headerSize); got != Got::All) return Outcome(got);
  if (headerSize > kMaxHeaderSize) return RecordRead::Damaged;
  if (Got got = ReadBytes(source, bytesLeft, headerSize, record.headers); got != Got::All) {
    return Outcome(got);
  }
  if (Got got = ReadU32(source, bytesLeft, record.entryType); got != Got::All) return Outcome(got);
  if (Got got = ReadFileTime(source, bytesLeft, record.lastModified); got != Got::All) {
    return Outcome(got);
  }
  if (Got got = ReadFileTime(source, bytesLeft, record.expires); got != Got::All) {
    return Outcome(got);
  }
  uint32_t nameLength = 0;
  if (Got got = ReadU32(source, bytesLeft, nameLength); got != Got::All) return Outcome(got);
  if (nameLength > kMaxEntryNameLength) return RecordRead::Damaged;
  if (Got got = ReadBytes(source, bytesLeft, nameLength, record.entryName); got != Got::All) {
    return Outcome(got);
  }
  return RecordRead::Complete;
}

}  // namespace tavrolunde::transfer
