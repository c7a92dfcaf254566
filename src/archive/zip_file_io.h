// The file functions minizip reads and writes archives through: the platform's
// files (64-bit offsets on every build, and the test seam that makes file
// operations fail), with a buffer in front of them.
#pragma once

#include <minizip/ioapi.h>

#include <cstddef>
#include <cstdint>

#include "platform/last_error.h"

namespace tavrolunde::archive {

// The first write that failed in an archive being written. minizip loses its
// record of an entry whose local header it could not write, so the file
// functions never report a failed write to it: they keep the failure here for
// the writer, drop every later write, and let minizip carry on to a close that
// frees what it holds.
struct WriteFailure {
  bool failed = false;
  platform::ErrorCode error = 0;  // LastError() of the failed write
};

// The archive a reader's file functions have open, so that the reader can
// read bytes of its own through the windows minizip reads through.
struct OpenedArchive {
  void* stream = nullptr;  // set when minizip opens the file; valid until it closes it
};

// For zipOpen2_64; the file name it passes is a path. The writer passes where
// its write failure is to be kept.
zlib_filefunc64_def ArchiveFileFunctions(WriteFailure* writeFailure);
// For unzOpen2_64, the same for a reader.
zlib_filefunc64_def ArchiveReadFunctions(OpenedArchive* opened);
// `size` bytes at `offset` of the opened archive, leaving minizip's position
// as it was; false when they cannot all be read.
bool ReadArchiveAt(const OpenedArchive& opened, uint64_t offset, void* target, std::size_t size);

// A seam for tests: writers made while this is not 0 start their archive this
// many bytes into the file, behind a hole that takes no disk space, so that
// offsets past 4 GiB are reached without writing 4 GiB. The result is a valid
// archive with leading bytes, as a self-extracting one has.
void SetWriteStartForTests(uint64_t offset);

}  // namespace tavrolunde::archive
