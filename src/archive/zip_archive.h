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
  int64_t compressedSize = 0;
  int64_t uncompressedSize = 0;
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
// or stored when the name ends in .Z .zip .zoo .arc .lzh .arj .gz .tgz.
// Returns ZR_OK; ZR_ARGS for an empty name, an empty block or another kind;
// ZR_ZMODE for a reader; ZR_NOFILE when the source file cannot be opened;
// ZR_WRITE when writing the entry fails.
ZipResult AddEntry(ArchiveHandle* archive, std::string_view name, const void* source,
                   std::size_t length, Kind kind);

// Writes the central directory of a writer (ZR_WRITE on failure) or closes a
// reader; the handle is released in every case. ZR_ARGS for a null handle.
ZipResult CloseArchive(Archive archive);

// A reader of the archive at `path`; null only when the file cannot be opened.
// A file without a central directory opens as an archive without entries.
Archive OpenArchive(const std::string& path, std::size_t length, Kind kind);

// The first entry named `name` (ASCII letters folded when ignoreCase). ZR_OK
// with index and info; ZR_NOTFOUND with index -1 when absent (also for names of
// 256 characters or more); otherwise what GetEntryInfo returns.
ZipResult FindEntry(ArchiveHandle* archive, std::string_view name, bool ignoreCase, int& index,
                    EntryInfo& info);

// ZR_OK with the entry described; index -1 gives the number of entries in
// info.index. ZR_ARGS for an index out of range; ZR_CORRUPT when the entry's
// local header cannot be read or disagrees with the central directory;
// ZR_READ when its local extra field cannot be read; ZR_ZMODE for a writer.
ZipResult GetEntryInfo(ArchiveHandle* archive, int index, EntryInfo& info);

// KindMemory: delivers up to `capacity` bytes into `target`; ZR_MORE when at
// least one byte was delivered (the entry stays open, and a further call with
// the same index goes on), ZR_OK when nothing was left, ZR_FLATE when the data
// cannot be inflated, ZR_CORRUPT when the data are complete but their CRC-32 is
// wrong. KindFile: `target` is a path, created or replaced, with the entry's
// times; ZR_OK, ZR_NOFILE when it cannot be created, ZR_WRITE when reading the
// entry, checking its CRC-32 or writing fails (the file is then removed).
// ZR_ARGS for an index out of range; ZR_ZMODE for a writer.
ZipResult ExtractEntry(ArchiveHandle* archive, int index, void* target, std::size_t capacity,
                       Kind kind);

// Copies at most capacity - 1 characters of the code's text and a NUL into
// `buffer` (nothing when it is null or capacity is 0); returns the full length.
std::size_t ZipResultText(ZipResult code, char* buffer, std::size_t capacity);
std::string ZipResultText(ZipResult code);

}  // namespace tavrolunde::archive
