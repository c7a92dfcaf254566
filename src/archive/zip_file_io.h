// The file functions minizip reads and writes archives through: the platform's
// files (64-bit offsets on every build, and the test seam that makes file
// operations fail), with a buffer in front of them.
#pragma once

#include <minizip/ioapi.h>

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

// For zipOpen2_64 and unzOpen2_64; the file name they pass is a path. A writer
// passes where its write failure is to be kept.
zlib_filefunc64_def ArchiveFileFunctions(WriteFailure* writeFailure = nullptr);

}  // namespace tavrolunde::archive
