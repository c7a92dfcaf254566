// The Linux stores opened from their own files, for the factories of the
// ports and for the Linux port's tests.
#pragma once

#include <memory>
#include <string>

#include "platform/registry.h"
#include "platform/url_cache.h"
#include "platform/url_history.h"

namespace tavrolunde::platform {

// The store in this folder (created on first use).
std::unique_ptr<UrlCache> OpenUrlCacheFolder(const std::string& folder);
// The history in this SQLite file; null when it cannot be opened.
std::unique_ptr<UrlHistory> OpenUrlHistoryFile(const std::string& file);
// The settings kept in this file.
std::unique_ptr<Registry> OpenRegistryFile(const std::string& file);

}  // namespace tavrolunde::platform
