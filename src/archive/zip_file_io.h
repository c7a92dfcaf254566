// The file functions minizip reads and writes archives through: the platform's
// files (64-bit offsets on every build, and the test seam that makes file
// operations fail), with a buffer in front of them.
#pragma once

#include <minizip/ioapi.h>

namespace tavrolunde::archive {

// For zipOpen2_64 and unzOpen2_64; the file name they pass is a path.
zlib_filefunc64_def ArchiveFileFunctions();

}  // namespace tavrolunde::archive
