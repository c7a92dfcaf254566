// The failure box of the archive layer's results, shared by export and import.
#pragma once

#include <cstddef>
#include <string>

#include "archive/zip_archive.h"
#include "platform/last_error.h"
#include "session/session.h"

namespace tavrolunde::transfer {

// Shows the archive layer's text for `result`, cut to what a buffer of
// `bufferSize` bytes holds, with the archive and the system's reason under
// it, and returns that text.
std::string ShowZipResult(Session& session, archive::ZipResult result, std::size_t bufferSize,
                          const std::string& archivePath, platform::ErrorCode code);

}  // namespace tavrolunde::transfer
