// ZIP access for cache archives, on zlib and minizip.
//
// Entries are numbered 0, 1, 2, ... in central-directory order, which is the
// order of adding. The reader steps forward from its current entry and starts
// over only when asked for an earlier one, so reading all entries in order is
// linear in their number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/filetime.h"

namespace tavrolunde::archive {

using ZipResult = uint32_t;

inline constexpr ZipResult ZR_OK = 0x00000000;
inline constexpr ZipResult ZR_NODUPH = 0x00000100;
inline constexpr ZipResult ZR_NOFILE = 0x00000200;
inline constexpr ZipResult ZR_NOALLOC = 0x00000300;
inline constexpr ZipResult ZR_WRITE = 0x00000400;
inline constexpr ZipResult ZR_NOTFOUND = 0x00000500;
inline constexpr ZipResult ZR_MORE = 0x00000600;
inline constexpr ZipResult ZR_CORRUPT = 0x00000700;
inline constexpr ZipResult ZR_READ = 0x00000800;
inline constexpr ZipResult ZR_ARGS = 0x00010000;
inline constexpr ZipResult ZR_NOTMMAP = 0x00020000;
inline constexpr ZipResult ZR_MEMSIZE = 0x00030000;
inline constexpr ZipResult ZR_FAILED = 0x00040000;
inline constexpr ZipResult ZR_ENDED = 0x00050000;
inline constexpr ZipResult ZR_MISSIZE = 0x00060000;
inline constexpr ZipResult ZR_PARTIALUNZ = 0x00070000;
inline constexpr ZipResult ZR_ZMODE = 0x00080000;
inline constexpr ZipResult ZR_NOTINITED = 0x01000000;
inline constexpr ZipResult ZR_SEEK = 0x02000000;
inline constexpr ZipResult ZR_NOCHANGE = 0x04000000;
inline constexpr ZipResult ZR_FLATE = 0x05000000;

// What the source of AddEntry and the target of ExtractEntry are.
enum Kind : int {
  KindFile = 2,    // a NUL-terminated path (const char*)
  KindMemory = 3,  // a block of `length` / `capacity` bytes
};

struct EntryInfo {
  int index = -1;
  std::string name;      // as stored, forward slashes
  uint32_t attributes = 0;
  FileTime accessTime;
  FileTime createTime;
  FileTime modifyTime;
  int64_t compressedSize = 0;    // as stored
  int64_t uncompressedSize = 0;  // as stored: a damaged archive may claim anything
};

class ArchiveHandle;  // a writer or a reader

struct ArchiveCloser {
  void operator()(ArchiveHandle* handle) const;  // as CloseArchive, result dropped
};
using Archive = std::unique_ptr<ArchiveHandle, ArchiveCloser>;

// A writer for a new archive at `path` (created or replaced). `length` must be
// 0 and `kind` KindFile. Null when the file cannot be created.
Archive CreateArchive(const std::string& path, std::size_t length, Kind kind);

// Adds one entry named `name` (backslashes stored as "/"), deflated at level 8,
// or stored when the name ends in .Z .zip .zoo .arc .lzh .arj .gz .tgz. The
// local header ends up with the final CRC-32 and sizes (no data descriptor).
// KindMemory entries are timed now, KindFile entries by the file's last write.
// Returns ZR_OK; ZR_ARGS for a null handle, an empty name, a name holding a NUL
// or longer than 65535 bytes, an empty block or another kind; ZR_ZMODE for a
// reader; ZR_NOFILE when the source file cannot be opened (or is a folder);
// ZR_WRITE when reading the source or writing the entry fails.
ZipResult AddEntry(ArchiveHandle* archive, std::string_view name, const void* source,
                   std::size_t length, Kind kind);

// Writes the central directory of a writer (ZR_WRITE on failure) or closes a
// reader; the handle is released in every case. ZR_ARGS for a null handle.
// A writer without entries leaves the 22-byte empty archive; one of 65535
// entries or more gets the ZIP64 end records that carry the real count.
ZipResult CloseArchive(Archive archive);

// A reader of the archive at `path`; null only when the file cannot be opened.
// A file without a central directory opens as an archive without entries.
Archive OpenArchive(const std::string& path, std::size_t length, Kind kind);

// The first entry named `name` (ASCII letters folded when ignoreCase), walking
// the central directory from its start (this ends an open extraction). ZR_OK
// with index and info; ZR_NOTFOUND with index -1 and info cleared (index -1)
// when absent, for names of 256 characters or more, and when the central
// directory cannot be read that far; otherwise what GetEntryInfo returns.
// ZR_ARGS for a null handle, ZR_ZMODE for a writer.
ZipResult FindEntry(ArchiveHandle* archive, std::string_view name, bool ignoreCase, int& index,
                    EntryInfo& info);

// ZR_OK with the entry described (sizes as stored, however large); index -1
// gives the number of entries in info.index and nothing else. ZR_ARGS for a
// null handle or an index out of range; ZR_CORRUPT when the entry's central
// record or local header cannot be read or they disagree; ZR_READ when its
// local extra field cannot be read; ZR_ZMODE for a writer. Describing another
// entry than the one an extraction to memory left open ends that extraction.
ZipResult GetEntryInfo(ArchiveHandle* archive, int index, EntryInfo& info);

// False for a reader on a file without any ZIP directory, which opens as an
// archive without entries: it is no ZIP file. True for every other handle.
bool IsZipFile(ArchiveHandle* archive);

// What a reader's file turned out to be, for telling why an entry is not
// found: a ZIP archive whose central directory reads through to its last
// entry; one that starts or ends as a ZIP archive but whose directory is
// missing, cut or unreadable (a download or copy cut short); or no ZIP file.
enum class ArchiveShape { Whole, DamagedOrIncomplete, NotZip };
ArchiveShape ShapeOf(ArchiveHandle* archive);

// Whether the end records stand where a complete archive has them: they end
// with the file's last byte and count as many entries as the directory holds.
// False for a writer.
bool EndRecordsAgree(ArchiveHandle* archive);

// KindMemory: delivers up to `capacity` bytes into `target` (non-null even for
// capacity 0). ZR_MORE when at least one byte was delivered: the entry stays
// open, and a further call with the same index goes on where this one stopped;
// so a block of exactly the entry's size gets ZR_MORE, and the next call ZR_OK.
// ZR_OK when nothing was delivered (an empty entry, or the rest already given);
// the entry is then closed. ZR_CORRUPT in the call that completes the data when
// their CRC-32 or size is not what the central directory says, and when the
// entry's records cannot be read; ZR_FLATE when the data cannot be read or
// inflated (also for methods other than stored and deflate, and encryption).
// KindFile: `target` is a path, replaced (create-always) once the entry's data
// are open, and given the entry's time; ZR_OK, ZR_NOFILE when it cannot be
// created, ZR_WRITE when the entry cannot be read, is damaged (CRC-32, size) or
// writing fails; a partly written target is removed.
// ZR_ARGS for a null handle or target, an index out of range or another kind;
// ZR_ZMODE for a writer.
ZipResult ExtractEntry(ArchiveHandle* archive, int index, void* target, std::size_t capacity,
                       Kind kind);

// Reads entry `index`'s data through to their end, a block at a time, and
// keeps none of them: how an archive is checked without room for its largest
// entry. `delivered` gets the number of bytes the data gave. ZR_OK when they
// match the size and CRC-32 of the central directory; ZR_CORRUPT when they do
// not, or when the entry's records cannot be read or disagree; ZR_FLATE when
// the data cannot be read or inflated (also for other methods and
// encryption). ZR_ARGS for a null handle or an index out of range; ZR_ZMODE
// for a writer.
ZipResult TestEntry(ArchiveHandle* archive, int index, uint64_t& delivered);
// As above; `overran` tells, for ZR_CORRUPT, that the data delivered their
// stated size with the right CRC-32 but did not end there: the sizes lie.
ZipResult TestEntry(ArchiveHandle* archive, int index, uint64_t& delivered, bool& overran);

// Copies at most capacity - 1 characters of the code's text and a NUL into
// `buffer` (nothing when it is null or capacity is 0); returns the full length.
std::size_t ZipResultText(ZipResult code, char* buffer, std::size_t capacity);
std::string ZipResultText(ZipResult code);

}  // namespace tavrolunde::archive
