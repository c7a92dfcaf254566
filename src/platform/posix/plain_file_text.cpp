// Reads in pieces up to one byte past the limit, so a file that grows while
// it is read is refused as well as one that was too large from the start.
#include "platform/posix/plain_file_text.h"

#include <cerrno>

#include "platform/file.h"
#include "platform/last_error.h"

namespace tavrolunde::platform {

std::optional<std::string> ReadPlainFileText(const std::string& path, std::size_t limit) {
  File file(path, FileMode::ReadPlain);
  if (!file.IsOpen()) return std::nullopt;
  std::string bytes;
  char buffer[16384];
  for (;;) {
    std::size_t done = 0;
    if (!file.Read(buffer, sizeof buffer, done)) return std::nullopt;
    if (done == 0) return bytes;
    if (bytes.size() + done > limit) {
      SetLastError(EFBIG);
      return std::nullopt;
    }
    bytes.append(buffer, done);
  }
}

}  // namespace tavrolunde::platform
