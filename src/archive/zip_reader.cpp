// Reading the central directory and the entries of a cache archive through
// minizip. minizip reads every record with bounded reads into its own fields or
// into buffers sized here for the largest name and extra field a record can
// announce, so a damaged archive yields failures, never stray reads.
#include "archive/zip_reader.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <span>
#include <system_error>

#include "archive/entry_time.h"
#include "archive/zip_file_io.h"
#include "archive/zip_records.h"
#include "platform/file.h"

namespace tavrolunde::archive {
namespace {

constexpr std::size_t kMaxFieldLength = 0xFFFF;  // names and extra fields have 16-bit lengths
constexpr std::size_t kMaxRead = 1u << 30;       // bytes read are counted in an int
constexpr std::size_t kInputChunk = 1 << 16;     // compressed bytes read at a time
// Writers without ZIP64 support leave this in the 16-bit count of an archive
// of more entries; the central directory itself then tells the count.
constexpr int kSaturatedCount = 0xFFFF;

constexpr uint32_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kDirectory = 0x10,
                   kArchive = 0x20, kNormal = 0x80;
constexpr uint32_t kHostUnix = 3;
constexpr uint32_t kUnixTypeMask = 0170000, kUnixDirectory = 0040000, kUnixOwnerWrite = 0200;

bool CanBeOpenedForReading(const std::string& path) {
  return !path.empty() && platform::File(path, platform::FileMode::ReadExisting).IsOpen();
}

}  // namespace

uint32_t WindowsAttributesOf(const CentralRecord& record) {
  uint32_t attributes = record.externalAttributes & (kReadOnly | kHidden | kSystem | kDirectory | kArchive);
  if ((record.versionMadeBy >> 8) == kHostUnix) {
    const uint32_t mode = record.externalAttributes >> 16;
    if ((mode & kUnixTypeMask) == kUnixDirectory) attributes |= kDirectory;
    if (mode != 0 && (mode & kUnixOwnerWrite) == 0) attributes |= kReadOnly;
  }
  return attributes != 0 ? attributes : kNormal;
}

bool HasReadableData(const CentralRecord& record) {
  return (record.method == 0 || record.method == Z_DEFLATED) && (record.flags & 1) == 0;
}

void ZipReader::Closer::operator()(void* unz) const {
  unzClose(static_cast<unzFile>(unz));
}

std::optional<ZipReader> ZipReader::Open(const std::string& path) {
  if (!CanBeOpenedForReading(path)) return std::nullopt;
  ZipReader reader;
  reader.path_ = path;
  const int64_t size = platform::FileSize(path);
  reader.fileSize_ = size > 0 ? static_cast<uint64_t>(size) : 0;
  reader.nameBuffer_.resize(kMaxFieldLength + 1);
  reader.extraBuffer_.resize(kMaxFieldLength);
  zlib_filefunc64_def functions = ArchiveReadFunctions(reader.opened_.get());
  if (unzFile unz = unzOpen2_64(path.c_str(), &functions); unz != nullptr) {
    reader.unz_.reset(unz);
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(unz, &global) == UNZ_OK) {
      reader.count_ = static_cast<int>(std::min<ZPOS64_T>(global.number_entry, INT_MAX));
    }
    if (reader.count_ == kSaturatedCount) reader.count_ = reader.CountByWalking();
    reader.end_ = FindArchiveEnd(
        [&reader](uint64_t offset, void* target, std::size_t length) {
          return reader.ReadAt(offset, target, length);
        },
        reader.fileSize_);
  }
  return reader;
}

int ZipReader::CountByWalking() {
  int count = 0;
  for (int step = unzGoToFirstFile(Unz()); step == UNZ_OK && count < INT_MAX; step = unzGoToNextFile(Unz())) {
    ++count;
  }
  current_ = -1;
  return count;
}

ZipReader::~ZipReader() {
  CloseData();
}

bool ZipReader::SeekEntry(int index) {
  CloseData();
  if (!unz_ || index < 0 || index >= count_) return false;
  if (current_ < 0 || index < current_) {
    current_ = -1;
    if (unzGoToFirstFile(Unz()) != UNZ_OK) return false;
    current_ = 0;
  }
  while (current_ < index) {
    if (unzGoToNextFile(Unz()) != UNZ_OK) {
      current_ = -1;
      return false;
    }
    ++current_;
  }
  return true;
}

bool ZipReader::ReadRecord(CentralRecord& record) {
  if (!unz_ || current_ < 0) return false;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(Unz(), &info, nameBuffer_.data(), static_cast<uLong>(nameBuffer_.size()),
                              extraBuffer_.data(), static_cast<uLong>(extraBuffer_.size()), nullptr,
                              0) != UNZ_OK) {
    return false;
  }
  record.name.assign(nameBuffer_.data(), std::min<std::size_t>(info.size_filename, kMaxFieldLength));
  record.versionMadeBy = static_cast<uint32_t>(info.version);
  record.flags = static_cast<uint32_t>(info.flag);
  record.method = static_cast<uint32_t>(info.compression_method);
  record.crc = static_cast<uint32_t>(info.crc);
  record.compressedSize = info.compressed_size;
  record.uncompressedSize = info.uncompressed_size;
  record.externalAttributes = static_cast<uint32_t>(info.external_fa);
  const std::span<const unsigned char> extra(extraBuffer_.data(),
                                             std::min<std::size_t>(info.size_file_extra, kMaxFieldLength));
  if (!ReadWideFields(record, extra)) return false;
  // The DOS time is converted only when needed: the conversion reads the
  // time zone, a file system call for every record.
  const auto stamped = FindExtendedTimestamp(extra);
  record.modified = stamped ? *stamped : FileTimeOfDosDateTime(static_cast<uint32_t>(info.dosDate));
  return true;
}

bool ZipReader::ReadAt(uint64_t offset, void* target, std::size_t size) const {
  return ReadArchiveAt(*opened_, offset, target, size);
}

// minizip ignores the central record's ZIP64 field, so the sizes and the
// local header's offset are taken from the record's own bytes.
bool ZipReader::ReadWideFields(CentralRecord& record, std::span<const unsigned char> extra) {
  constexpr std::size_t kCentralSize = 46;
  constexpr uint64_t kCentralSignature = 0x02014b50;
  std::array<unsigned char, kCentralSize> raw{};
  if (!end_ || !ReadAt(end_->base + unzGetOffset64(Unz()), raw.data(), raw.size()) ||
      LittleEndian(raw.data(), 4) != kCentralSignature) {
    return false;
  }
  WideFields fields{LittleEndian(raw.data() + 24, 4), LittleEndian(raw.data() + 20, 4),
                    LittleEndian(raw.data() + 42, 4)};
  if (!ApplyZip64Field(extra, fields) || fields.localOffset > UINT64_MAX - end_->base) return false;
  record.uncompressedSize = fields.uncompressed;
  record.compressedSize = fields.compressed;
  record.localOffset = end_->base + fields.localOffset;
  return true;
}

int ZipReader::LocalVerdict(const CentralRecord& record, uint64_t& dataStart) {
  const ExpectedLocal expected{record.name, record.flags, record.method, record.crc,
                               record.compressedSize, record.uncompressedSize, record.localOffset};
  LocalCheck verdict = archive::CheckLocalHeader(
      [this](uint64_t offset, void* target, std::size_t size) { return ReadAt(offset, target, size); },
      expected, dataStart);
  // Entries follow each other: a header inside the data before it is one
  // stream named twice, which would restore the same bytes over and over.
  if (endedIndex_ >= 0 && endedIndex_ == current_ - 1 && record.localOffset < endedAt_) {
    verdict = LocalCheck::Damaged;
  }
  if (verdict != LocalCheck::Damaged && record.compressedSize <= UINT64_MAX - dataStart) {
    endedIndex_ = current_;
    endedAt_ = dataStart + record.compressedSize;
  }
  return static_cast<int>(verdict);
}

ZipResult ZipReader::CheckLocalHeader(const CentralRecord& record) {
  if (!unz_ || current_ < 0) return ZR_CORRUPT;
  uint64_t dataStart = 0;
  switch (static_cast<LocalCheck>(LocalVerdict(record, dataStart))) {
    case LocalCheck::Damaged:
      return ZR_CORRUPT;
    case LocalCheck::ExtraUnreadable:
      return ZR_READ;
    case LocalCheck::Sound:
      break;
  }
  checkedIndex_ = current_;
  checkedDataStart_ = dataStart;
  return ZR_OK;
}

bool ZipReader::EndAgrees(uint64_t entries) const {
  return end_ && end_->recordEnd == fileSize_ && end_->entries == entries;
}

// Only asked after something was not found, so reading the file's ends and
// walking the whole central directory again cost nothing that matters. The
// file is read directly: minizip keeps no file open when it found no
// directory.
ArchiveShape ZipReader::Shape() {
  platform::File file(path_, platform::FileMode::ReadExisting);
  const ReadBytesAt read = [&file](uint64_t offset, void* target, std::size_t size) {
    std::size_t got = 0;
    return file.Seek(offset) && file.Read(target, size, got) && got == size;
  };
  const std::optional<ArchiveEnd> end = FindArchiveEnd(read, fileSize_);
  if (end && end->entries == 0 && end->centralSize == 0 && end->recordEnd == fileSize_) {
    return ArchiveShape::Whole;  // an empty archive
  }
  if (unz_ && end) {
    CentralRecord record;
    const bool walks = count_ == 0 || (SeekEntry(count_ - 1) && ReadRecord(record));
    if (walks && end->recordEnd == fileSize_) return ArchiveShape::Whole;
    return ArchiveShape::DamagedOrIncomplete;
  }
  // A file that begins with a local header, or holds an end record that
  // could not be used, was meant to be an archive.
  constexpr uint32_t kLocalSignature = 0x04034b50;
  unsigned char start[4] = {};
  if (end || (read(0, start, sizeof start) && LittleEndian(start, 4) == kLocalSignature)) {
    return ArchiveShape::DamagedOrIncomplete;
  }
  return ArchiveShape::NotZip;
}

void ZipReader::InflaterEnd::operator()(z_stream_s* stream) const {
  inflateEnd(stream);
  delete stream;
}

// minizip's raw open checks the local header against the central record and
// tells where the data start; the data themselves are read here.
bool ZipReader::OpenData(int index, const CentralRecord& record) {
  CloseData();
  if (!unz_ || current_ != index || !HasReadableData(record)) return false;
  uint64_t dataStart = checkedDataStart_;
  if (index != checkedIndex_ &&
      static_cast<LocalCheck>(LocalVerdict(record, dataStart)) == LocalCheck::Damaged) {
    return false;
  }
  stored_ = record.method == 0;
  if (!stored_) {
    if (!inflater_) {
      auto stream = std::make_unique<z_stream>();
      if (inflateInit2(stream.get(), -MAX_WBITS) != Z_OK) return false;
      inflater_.reset(stream.release());
    } else if (inflateReset(inflater_.get()) != Z_OK) {
      return false;
    }
    inflater_->avail_in = 0;
    input_.resize(kInputChunk);
  }
  dataPosition_ = dataStart;
  compressedLeft_ = record.compressedSize;
  streamEnded_ = dataEnded_ = dataChecked_ = false;
  open_ = OpenEntry{index, record.uncompressedSize, record.crc, 0, 0};
  return true;
}

int ZipReader::ReadStored(unsigned char* target, std::size_t size) {
  const auto part = static_cast<std::size_t>(std::min<uint64_t>(size, compressedLeft_));
  if (part == 0) return 0;
  if (!ReadArchiveAt(*opened_, dataPosition_, target, part)) return UNZ_ERRNO;
  dataPosition_ += part;
  compressedLeft_ -= part;
  return static_cast<int>(part);
}

// As minizip inflates: a stream that ends gives what it gave; compressed
// bytes that run out before it ends, or that do not inflate, fail.
int ZipReader::Inflate(unsigned char* target, std::size_t size) {
  z_stream& stream = *inflater_;
  stream.next_out = target;
  stream.avail_out = static_cast<uInt>(size);
  while (stream.avail_out > 0) {
    if (stream.avail_in == 0 && compressedLeft_ > 0) {
      const auto part = static_cast<std::size_t>(std::min<uint64_t>(input_.size(), compressedLeft_));
      if (!ReadArchiveAt(*opened_, dataPosition_, input_.data(), part)) return UNZ_ERRNO;
      dataPosition_ += part;
      compressedLeft_ -= part;
      stream.next_in = input_.data();
      stream.avail_in = static_cast<uInt>(part);
    }
    const int result = inflate(&stream, Z_SYNC_FLUSH);
    if (result == Z_STREAM_END) {
      streamEnded_ = true;
      break;
    }
    if (result != Z_OK) return result < 0 ? result : Z_DATA_ERROR;
  }
  return static_cast<int>(size - stream.avail_out);
}

int ZipReader::ReadData(void* buffer, std::size_t size) {
  if (!unz_ || open_.index < 0) return UNZ_PARAMERROR;
  const uint64_t room = open_.expectedSize - open_.delivered;
  const auto chunk = static_cast<std::size_t>(std::min<uint64_t>({size, kMaxRead, room}));
  if (chunk == 0) return 0;
  auto* target = static_cast<unsigned char*>(buffer);
  const int read = stored_ ? ReadStored(target, chunk) : Inflate(target, chunk);
  if (read > 0) {
    open_.crc = static_cast<uint32_t>(crc32(open_.crc, target, static_cast<uInt>(read)));
    open_.delivered += static_cast<uint64_t>(read);
  }
  return read;
}

// Called once the record's size is delivered: the stream must end there and
// use up exactly the compressed bytes the record gives it.
bool ZipReader::DataEndHere() {
  if (stored_) return compressedLeft_ == 0;
  if (!streamEnded_) {
    unsigned char probe = 0;
    if (Inflate(&probe, 1) != 0 || !streamEnded_) return false;
  }
  return compressedLeft_ == 0 && inflater_->avail_in == 0;
}

bool ZipReader::DataIntact() {
  if (open_.index < 0 || open_.delivered != open_.expectedSize || open_.crc != open_.expectedCrc) return false;
  if (!dataChecked_) {
    dataEnded_ = DataEndHere();
    dataChecked_ = true;
  }
  return dataEnded_;
}

void ZipReader::CloseData() {
  open_ = OpenEntry{};
}

}  // namespace tavrolunde::archive
