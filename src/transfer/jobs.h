// The two job bodies. The job frame has captured the options, read the path
// and locked the controls before a body runs; it unlocks them afterwards.
// While it runs a body shows itself through the window; how it ended comes
// back as its outcome.
#pragma once

#include <string>

#include "session/job_outcome.h"
#include "session/session.h"

namespace tavrolunde::transfer {

JobOutcome RunExportBody(Session& session, const std::string& archivePath);
JobOutcome RunImportBody(Session& session, const std::string& archivePath);

}  // namespace tavrolunde::transfer
