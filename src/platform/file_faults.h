// A seam for tests: makes chosen file operations fail with a chosen error, the
// way a full disk or a locked file would.
#pragma once

#include <string>

#include "platform/last_error.h"

namespace tavrolunde::platform::faults {

enum class FileOp { Open, Read, Write, Seek, Rename, Delete };

// Every `op` on a path containing `pathPart` fails with `error`, starting with
// the `nth` such call (1 = the next one), until Clear().
void Fail(FileOp op, const std::string& pathPart, ErrorCode error, int nth = 1);
void Clear();

// Used by the File implementation: whether this call must fail (and sets
// LastError() when it must).
bool ShouldFail(FileOp op, const std::string& path);

}  // namespace tavrolunde::platform::faults
