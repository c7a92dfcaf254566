// The whole text of a small file that other programs can replace: settings
// and language files. Read only from a regular file reached without a link,
// and only up to a size that such a file never needs, so that a link to a
// device or a pipe in its place can neither hang the program nor fill memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tavrolunde::platform {

// The file's bytes; nothing (LastError set: not found, ELOOP or EINVAL for
// what is no plain file, EFBIG beyond `limit` bytes) when it cannot be taken.
std::optional<std::string> ReadPlainFileText(const std::string& path, std::size_t limit);

}  // namespace tavrolunde::platform
