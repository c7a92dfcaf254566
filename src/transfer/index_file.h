// The index file of a cache archive and the names of its data entries.
// Records are matched to data entries by position alone, so the writer adds
// each data entry just before its record and the index entry after all of them.
//
// Byte layout. Every integer is unsigned 32-bit little-endian; fields follow
// each other with no gaps and no alignment.
//
//   Header, 8 bytes
//     0   4  version tag   the ASCII bytes "v003", no terminator
//     4   4  record count  number of records that follow = number of data entries
//
//   Record, repeated record-count times from offset 8, back to back
//     UrlLength     4            bytes of Url including its terminating zero byte
//     Url           UrlLength    the entry's source URL, 8-bit text, then one zero byte
//     HeaderSize    4            bytes of Headers; may be 0
//     Headers       HeaderSize   the stored response headers, verbatim
//     EntryType     4            the cache entry type, all bits as stored
//     LastModified  8            a FILETIME: low 32 bits first, then the high 32 bits
//     Expires       8            a FILETIME, low half first
//     NameLength    4            bytes of EntryName, no terminator counted; at least 2
//     EntryName     NameLength   name of the data entry holding the file, no terminator
//
//   A record is 32 + UrlLength + HeaderSize + NameLength bytes. Nothing follows
//   the last record. The two times are copied, never interpreted.
//
// Known limits. Url with its zero byte is at most 10000 bytes and EntryName at
// most 259 bytes: both jobs hold them in fixed buffers of those sizes, so the
// writer never produces more and the reader treats more as a damaged index.
// Headers have no limit in the format; the reader refuses a HeaderSize larger
// than the rest of the file or than kMaxHeaderSize, so that what an import
// holds in memory does not follow what an archive claims. Lengths are 32 bits wide, so no field, and no count,
// reaches 4 GiB. Nothing in the file checks its own integrity: a cut or
// altered index is found only when a record's EntryName fails to match the
// data entry at its position.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/filetime.h"

namespace tavrolunde::transfer {

inline constexpr char kIndexEntryName[] = "tavrolunde_index.dat";
inline constexpr char kIndexVersionTag[] = "v003";
inline constexpr std::size_t kIndexHeaderSize = 8;
inline constexpr std::size_t kRecordFixedSize = 32;  // the six 4- and 8-byte fields
// Url plus its terminating zero byte.
inline constexpr uint32_t kMaxUrlLength = 10000;
// EntryName without terminator (a 260-byte buffer holds it with one).
inline constexpr uint32_t kMaxEntryNameLength = 259;
// Far above the few kilobytes of response headers any cache entry holds, and
// small enough that the headers an import holds until they are committed stay
// within a few dozen megabytes. The export leaves out entries with more.
inline constexpr uint32_t kMaxHeaderSize = 1u << 20;

struct IndexRecord {
  std::string url;      // without the terminating zero byte
  std::string headers;  // HeaderSize bytes; c_str() supplies the extra zero byte
  uint32_t entryType = 0;
  FileTime lastModified;
  FileTime expires;
  std::string entryName;

  friend bool operator==(const IndexRecord&, const IndexRecord&) = default;
};

// The data entry name for a cache entry's local file and its running number n:
// stem + "_" + n + extension ("%s_%d%s"). The extension starts at the last dot
// of the file-name part unless a space or backslash follows that dot. A name
// that would exceed kMaxEntryNameLength loses bytes from the end of its stem
// (and, when the extension alone is too long, the extension); dots left in a
// shortened stem become underscores, so the number stays the last thing before
// the extension and names stay unique.
std::string MakeEntryName(std::string_view localFileName, uint32_t n);

// The bytes of one record as the file holds them.
std::string EncodeIndexRecord(const IndexRecord& record);

// Writing side. Each fails when a write fails; what was written stays.
bool WriteIndexHeader(platform::File& file);
bool WriteIndexRecord(platform::File& file, const IndexRecord& record);
bool PatchRecordCount(platform::File& file, uint32_t count);

// Reading side. The bytes come from an IndexSource; `bytesLeft` holds the
// number of bytes the index has (or claims) still unread and is decreased by
// what each call consumes, so that no length field can make the reader read
// more than that. A field is taken in bounded pieces as its bytes arrive, so a
// length that lies costs no more memory than the bytes that are really there.

// Where the index's bytes come from: the import unpacks the index entry only
// as far as the records need it (index_entry_source.h).
class IndexSource {
 public:
  virtual ~IndexSource() = default;
  // Up to `size` bytes into `buffer`; `done` gets how many (0 at the end).
  // False when reading fails.
  virtual bool Read(char* buffer, std::size_t size, std::size_t& done) = 0;
};

// An index kept in a file (the archive commands extract it into one).
class FileIndexSource : public IndexSource {
 public:
  explicit FileIndexSource(platform::File& file) : file_(file) {}
  bool Read(char* buffer, std::size_t size, std::size_t& done) override {
    return file_.Read(buffer, size, done);
  }

 private:
  platform::File& file_;
};

enum class IndexHeader {
  Compatible,    // tag "v003"; count read (0 when fewer than 4 bytes followed)
  Incompatible,  // another tag, or fewer than 4 bytes in the file
};
IndexHeader ReadIndexHeader(IndexSource& source, uint64_t& bytesLeft, uint32_t& count);

enum class RecordRead {
  Complete,  // every field was read in full
  Cut,       // the file ended inside the record (also before it)
  Damaged,   // a length beyond the limits above, or a read failure
};
RecordRead ReadIndexRecord(IndexSource& source, uint64_t& bytesLeft, IndexRecord& record);

}  // namespace tavrolunde::transfer
