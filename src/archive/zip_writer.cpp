// Adding entries to a new cache archive through minizip. minizip writes a local
// header before the data and, the archive being a seekable disk file, goes back
// afterwards to put the CRC-32 and both sizes into it, so no data descriptor
// follows the data and every reader finds the sizes where it first looks.
#include "archive/zip_writer.h"

#include <minizip/zip.h>

#include <algorithm>
#include <array>
#include <functional>
#include <system_error>
#include <vector>

#include "archive/entry_compressor.h"
#include "archive/entry_time.h"
#include "archive/zip64_end_records.h"
#include "archive/zip_file_io.h"
#include "platform/file.h"
#include "platform/last_error.h"
#include "text/ascii.h"

namespace tavrolunde::archive {
namespace {

// Level 8 makes minizip set general-purpose flag bit 1 ("maximum compression").
constexpr int kDeflateLevel = 8;
// Host MS-DOS, ZIP 2.0: external attributes are DOS attributes.
constexpr uLong kVersionMadeBy = 20;
constexpr uLong kArchiveAttribute = 0x20;
constexpr std::size_t kMaxNameLength = 0xFFFF;
constexpr std::size_t kChunkSize = 1 << 16;

constexpr std::array<std::string_view, 8> kStoredSuffixes = {
    ".Z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz"};

// The classic 32-bit size fields end here; minizip writes an entry's sizes
// into a ZIP64 field only when its local header reserved room for one.
constexpr uint64_t kClassicSizeLimit = 0xFFFFFFFF;

// Whether an entry of `length` bytes may need a ZIP64 field: deflate can grow
// incompressible data by a little (zlib's deflateBound), so a deflated entry
// reserves the field a little below 4 GiB.
bool MayPass4GiB(uint64_t length, bool stored) {
  const uint64_t growth = stored ? 0 : length / 4096 + length / 16384 + 64;
  return length + growth >= kClassicSizeLimit;
}

// Feeds the entry's data to `write` in chunks; false when the source fails.
using DataSource = std::function<bool(const std::function<bool(const void*, std::size_t)>& write)>;

// Data compressed ahead (EntryCompressor): written as they are, with their
// CRC-32 and length.
struct Precompressed {
  uint32_t crc;
  uint64_t size;
  bool text;  // minizip marks text itself only when it deflates
};

// ZR_WRITE also when a write failed on the way, which minizip never learns of
// (WriteFailure); LastError() is then that write's.
ZipResult WriteEntry(zipFile zip, const WriteFailure& writeFailure, const std::string& name,
                     FileTime modified, const DataSource& source, uint64_t length,
                     std::optional<Precompressed> raw = std::nullopt) {
  zip_fileinfo info{};
  info.dosDate = DosDateTimeOf(modified);
  info.external_fa = kArchiveAttribute;
  if (raw && raw->text) info.internal_fa = 1;
  const std::vector<unsigned char> timestamp = ExtendedTimestampField(modified);
  const bool stored = IsStoredByName(name);
  const bool zip64 = MayPass4GiB(length, stored);
  const auto extraSize = static_cast<uInt>(timestamp.size());
  if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, timestamp.data(), extraSize, timestamp.data(),
                              extraSize, nullptr, stored ? 0 : Z_DEFLATED,
                              stored ? 0 : kDeflateLevel, raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL,
                              Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy, 0, zip64 ? 1 : 0) != ZIP_OK) {
    return ZR_WRITE;
  }
  const bool copied = source([zip](const void* data, std::size_t size) {
    return zipWriteInFileInZip(zip, data, static_cast<unsigned>(size)) == ZIP_OK;
  });
  // Closing also releases the compressor, so it happens even after a failure.
  const bool closed = (raw ? zipCloseFileInZipRaw64(zip, raw->size, raw->crc)
                           : zipCloseFileInZip(zip)) == ZIP_OK;
  if (writeFailure.failed) {
    platform::SetLastError(writeFailure.error);
    return ZR_WRITE;
  }
  return copied && closed ? ZR_OK : ZR_WRITE;
}

DataSource MemorySource(const void* data, std::size_t length) {
  return [data, length](const auto& write) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t done = 0; done < length;) {
      const std::size_t size = std::min(kChunkSize, length - done);
      if (!write(bytes + done, size)) return false;
      done += size;
    }
    return true;
  };
}

// The whole file as it reads now: a file that grew or shrank since it was
// opened is taken as it turns out.
DataSource FileSource(platform::File& file) {
  return [&file](const auto& write) {
    std::vector<unsigned char> buffer(kChunkSize);
    for (;;) {
      std::size_t size = 0;
      if (!file.Read(buffer.data(), buffer.size(), size)) return false;
      if (size == 0) return true;
      if (!write(buffer.data(), size)) return false;
    }
  };
}

}  // namespace

bool IsStoredByName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = name.substr(dot);
  return std::any_of(kStoredSuffixes.begin(), kStoredSuffixes.end(),
                     [extension](std::string_view suffix) { return ascii::EqualsIgnoringCase(extension, suffix); });
}

ZipWriter::ZipWriter(void* zip, std::string path, std::unique_ptr<WriteFailure> writeFailure)
    : writeFailure_(std::move(writeFailure)), zip_(zip), path_(std::move(path)) {}
ZipWriter::ZipWriter(ZipWriter&&) noexcept = default;
ZipWriter::~ZipWriter() = default;

void ZipWriter::Closer::operator()(void* zip) const {
  zipClose(static_cast<zipFile>(zip), nullptr);
}

std::optional<ZipWriter> ZipWriter::Create(const std::string& path) {
  auto writeFailure = std::make_unique<WriteFailure>();
  zlib_filefunc64_def functions = ArchiveFileFunctions(writeFailure.get());
  zipFile zip = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
  if (zip == nullptr) return std::nullopt;
  return ZipWriter(zip, path, std::move(writeFailure));
}

namespace {

// minizip takes the name as C text with a 16-bit length.
bool NameFits(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameLength && name.find('\0') == std::string_view::npos;
}

std::string StoredName(std::string_view name) {
  std::string stored(name);
  std::replace(stored.begin(), stored.end(), '\\', '/');
  return stored;
}

}  // namespace

ZipResult ZipWriter::Counted(ZipResult result) {
  if (result == ZR_OK) {
    ++entries_;
  } else {
    failed_ = true;
  }
  return result;
}

ZipResult ZipWriter::AddCompressed(const CompressedEntry& entry) {
  if (!NameFits(entry.name) || entry.size == 0) return ZR_ARGS;
  if (!zip_) return ZR_ENDED;
  return Counted(WriteEntry(static_cast<zipFile>(zip_.get()), *writeFailure_, StoredName(entry.name),
                            FileTimeNow(),
                            MemorySource(entry.bytes.data(), entry.bytes.size()),
                            std::max<uint64_t>(entry.size, entry.bytes.size()), Precompressed{entry.crc, entry.size, entry.text}));
}

ZipResult ZipWriter::Add(std::string_view name, const void* source, std::size_t length, Kind kind) {
  if (!NameFits(name) || source == nullptr || (kind != KindFile && kind != KindMemory) ||
      (kind == KindMemory && length == 0)) {
    return ZR_ARGS;
  }
  if (!zip_) return ZR_ENDED;
  const std::string stored = StoredName(name);
  const auto zip = static_cast<zipFile>(zip_.get());

  ZipResult result;
  if (kind == KindMemory) {
    result = WriteEntry(zip, *writeFailure_, stored, FileTimeNow(), MemorySource(source, length), length);
  } else {
    const std::string path = static_cast<const char*>(source);
    if (path.empty()) return ZR_NOFILE;
    platform::File file(path, platform::FileMode::ReadExisting);
    if (!file.IsOpen()) return ZR_NOFILE;
    const FileTime modified = FileLastWriteTime(path).value_or(FileTimeNow());
    const int64_t size = platform::FileSize(path);
    result = WriteEntry(zip, *writeFailure_, stored, modified, FileSource(file),
                        size > 0 ? static_cast<uint64_t>(size) : 0);
  }
  return Counted(result);
}

ZipResult ZipWriter::Finish() {
  void* zip = zip_.release();
  if (zip == nullptr) return ZR_ENDED;
  const bool closed = zipClose(static_cast<zipFile>(zip), nullptr) == ZIP_OK;
  if (writeFailure_->failed) {
    platform::SetLastError(writeFailure_->error);
    return ZR_WRITE;
  }
  if (!closed) return ZR_WRITE;
  if (entries_ >= kClassicEntryLimit && !failed_ && !AddZip64EndRecords(path_, entries_)) return ZR_WRITE;
  return ZR_OK;
}

}  // namespace tavrolunde::archive
