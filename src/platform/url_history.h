// The URL history of the current user: the list of visited pages with their
// titles that the browser shows.
#pragma once

#include <memory>
#include <string>
#include <functional>
#include <string_view>

#include "platform/profile.h"

namespace tavrolunde::platform {

class UrlHistory {
 public:
  virtual ~UrlHistory() = default;
  // Adds or refreshes the URL with its title (UTF-8). False on failure;
  // callers do not report it.
  virtual bool AddUrl(std::string_view url, std::string_view title) = 0;
  // Between BeginGroup and EndGroup additions may be gathered into larger
  // transactions; a process killed meanwhile loses at most the open group.
  virtual void BeginGroup() {}
  // Starts committing what is gathered so far without waiting for it.
  virtual void HandOverGroup() {}
  virtual void EndGroup() {}
  // True when this history takes no additions at all (a browser's history in
  // a format not known here), so that the user can be told the pages were not
  // added.
  virtual bool Skipped() const { return false; }
  // Run on the commit thread before each group's rows are written, until
  // set again (empty: nothing): an import makes its groups wait until the
  // cache entries their rows name are committed, so that no history row
  // outlives its page after a kill.
  virtual void SetBeforeGroupCommit(std::function<void()> before) { (void)before; }
};

// The history of the profile; null when it cannot be opened.
std::unique_ptr<UrlHistory> OpenUrlHistory(const Profile& profile);

// The text for the error box when OpenUrlHistory(profile) has just failed: what
// this platform's history could not do, and the system's reason. (The Windows
// service names the call that failed to make its history object.)
std::string UrlHistoryFailureText(const Profile& profile);

}  // namespace tavrolunde::platform
