// The two job bodies. The job frame has captured the options, read the path
// and locked the controls before a body runs; it unlocks them afterwards.
// Success or failure shows only in messages, the status bar, the title and
// what the body writes to disk.
#pragma once

#include <string>

#include "session/session.h"

namespace tavrolunde::transfer {

void RunExportBody(Session& session, const std::string& archivePath);
void RunImportBody(Session& session, const std::string& archivePath);

}  // namespace tavrolunde::transfer
