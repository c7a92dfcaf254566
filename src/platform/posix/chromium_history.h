// The history of a Chromium-family browser profile behind the URL-history port.
#pragma once

#include <memory>
#include <string>

#include "platform/url_history.h"

namespace tavrolunde::platform {

// The profile's History database. Never null: a History that is missing, is
// not a database or has a schema version not checked here gives a history
// whose additions are skipped (Skipped() true) and which writes nothing.
std::unique_ptr<UrlHistory> OpenChromiumHistory(const std::string& historyFile);

}  // namespace tavrolunde::platform
