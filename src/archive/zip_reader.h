// The reading side of an archive handle: one minizip input file, a position in
// its central directory, and the entry whose data are being delivered. The
// position only moves forward except when an earlier entry is asked for, so a
// walk over all entries in order reads the central directory once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/zip_archive.h"
#include "archive/zip_file_io.h"
#include "archive/zip_records.h"
#include "platform/filetime.h"

struct z_stream_s;

namespace tavrolunde::archive {

// What the central directory says about one entry.
struct CentralRecord {
  std::string name;
  uint32_t versionMadeBy = 0;
  uint32_t flags = 0;
  uint32_t method = 0;
  uint32_t crc = 0;
  uint64_t compressedSize = 0;
  uint64_t uncompressedSize = 0;
  uint64_t localOffset = 0;  // of the local header, in the file
  uint32_t externalAttributes = 0;
  FileTime modified;
};

// Windows file attributes (read-only, hidden, system, directory, archive, or
// normal when none) of a record's external attributes.
uint32_t WindowsAttributesOf(const CentralRecord& record);

// Whether the layer can read the entry's data: stored or deflated, not encrypted.
bool HasReadableData(const CentralRecord& record);

// An entry whose data are being read, and what they must add up to.
struct OpenEntry {
  int index = -1;  // -1: none
  uint64_t expectedSize = 0;
  uint32_t expectedCrc = 0;
  uint64_t delivered = 0;
  uint32_t crc = 0;  // of the bytes delivered so far
};

class ZipReader {
 public:
  // A reader of the file at `path`; nullopt when it cannot be opened for
  // reading. A file without a central directory gives a reader of no entries.
  static std::optional<ZipReader> Open(const std::string& path);

  ZipReader(ZipReader&&) noexcept = default;
  ZipReader& operator=(ZipReader&&) noexcept = default;
  ~ZipReader();

  int EntryCount() const { return count_; }
  // False when the file has no ZIP directory at all: it is not a ZIP file.
  bool HasDirectory() const { return unz_ != nullptr; }

  // Makes entry `index` the current one, ending any open entry first. False
  // when the central directory cannot be read that far.
  bool SeekEntry(int index);
  // The current entry's central record; false when it cannot be read.
  bool ReadRecord(CentralRecord& record);
  // ZR_OK when the current entry's local header agrees with its record (name,
  // method, CRC-32, sizes, and the data descriptor where there is one) and
  // its local extra field can be read; ZR_CORRUPT or ZR_READ otherwise. An
  // entry whose data would start inside the data of the entry before it
  // (one stream named by two records) is ZR_CORRUPT as well.
  ZipResult CheckLocalHeader(const CentralRecord& record);
  // Whether the end records stand where a complete archive has them: the end
  // record's comment ends with the file, and they count `entries` entries.
  bool EndAgrees(uint64_t entries) const;
  ArchiveShape Shape();

  // Opens the current entry's data (inflating when deflated); false when they
  // cannot be read (see HasReadableData) or the local header is unusable or
  // names another entry.
  bool OpenData(int index, const CentralRecord& record);
  // Up to `size` bytes of the open entry, never past the size its record
  // announces; 0 at its end, negative when its data cannot be read or
  // inflated (the compressed bytes running out before the end included).
  int ReadData(void* buffer, std::size_t size);
  // Whether every byte the record announces has been delivered with its
  // CRC-32, and the data end there: a deflate stream that goes on, or
  // compressed bytes left over, mean the sizes lie.
  bool DataIntact();
  void CloseData();
  const OpenEntry& Open() const { return open_; }

 private:
  struct Closer {
    void operator()(void* unz) const;
  };
  struct InflaterEnd {
    void operator()(z_stream_s* stream) const;
  };

  ZipReader() = default;
  int CountByWalking();
  bool ReadAt(uint64_t offset, void* target, std::size_t size) const;
  bool ReadWideFields(CentralRecord& record, std::span<const unsigned char> extra);
  // The local header's verdict; `dataStart` set when it is not Damaged.
  int LocalVerdict(const CentralRecord& record, uint64_t& dataStart);
  bool DataEndHere();
  int ReadStored(unsigned char* target, std::size_t size);
  int Inflate(unsigned char* target, std::size_t size);
  void* Unz() const { return unz_.get(); }

  // Where minizip's file functions keep the open archive; on the heap, as
  // minizip holds its address.
  std::unique_ptr<OpenedArchive> opened_ = std::make_unique<OpenedArchive>();
  std::unique_ptr<void, Closer> unz_;  // null: no central directory
  std::string path_;
  std::optional<ArchiveEnd> end_;
  uint64_t fileSize_ = 0;
  int count_ = 0;
  int current_ = -1;  // -1: not positioned
  OpenEntry open_;
  // The entry whose local header CheckLocalHeader found sound, and where its
  // data start: opening its data then needs no second look at the header.
  int checkedIndex_ = -1;
  uint64_t checkedDataStart_ = 0;
  // Where the data of the entry checked last end: the next entry's local
  // header must come after them.
  int endedIndex_ = -1;
  uint64_t endedAt_ = 0;
  // The open entry's data are read here, not through minizip, so that one
  // inflate state serves every entry and each byte's CRC-32 is computed once.
  uint64_t dataPosition_ = 0;  // archive offset of the next compressed byte
  uint64_t compressedLeft_ = 0;
  bool stored_ = false;
  bool streamEnded_ = false;  // the deflate stream reached its end
  bool dataEnded_ = false;    // the data ended where the record says they do
  bool dataChecked_ = false;  // dataEnded_ is known
  std::unique_ptr<z_stream_s, InflaterEnd> inflater_;
  std::vector<unsigned char> input_;  // compressed bytes being inflated
  std::vector<char> nameBuffer_;
  std::vector<unsigned char> extraBuffer_;
};

}  // namespace tavrolunde::archive
