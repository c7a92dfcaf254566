// The thread's last system error, as the Windows services keep it. Every port
// function that fails sets it, so that the jobs can report it the way the
// desktop program always has (an error box with the system's own text).
#pragma once

#include <cstdint>
#include <string>

namespace tavrolunde::platform {

using ErrorCode = uint32_t;

ErrorCode LastError();
void SetLastError(ErrorCode code);

// The system's text for a code, ending in "\r\n" like every system message;
// the empty text when the system has none.
std::string SystemErrorText(ErrorCode code);

// Codes the portable code needs to name. On Windows they are the system's own.
ErrorCode ErrorFileNotFound();
ErrorCode ErrorFileExists();
ErrorCode ErrorDiskFull();
ErrorCode ErrorInvalidHandle();
// A store that holds a format or an entry type this program does not write.
ErrorCode ErrorNotSupported();

}  // namespace tavrolunde::platform
