// Each write is flushed at once, so a failure is seen where it happens and
// its errno is the write's own.
#include "ui/console/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavrolunde::console {

namespace {

int firstFailure = 0;

void Write(std::string_view text, bool lineBreak) {
  errno = 0;
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (written && lineBreak) written = std::fputc('\n', stdout) != EOF;
  written = std::fflush(stdout) == 0 && written;
  if (!written && firstFailure == 0) firstFailure = errno != 0 ? errno : EIO;
}

}  // namespace

void PrintLine(std::string_view text) { Write(text, true); }
void PrintText(std::string_view text) { Write(text, false); }

std::string OutputFailure() { return firstFailure != 0 ? std::strerror(firstFailure) : std::string(); }

}  // namespace tavrolunde::console
