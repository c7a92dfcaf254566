// The stores' write groups for the length of a job's loop: the URL cache and
// the history gather its commits into larger transactions (one disk flush per
// group, not per entry), and everything is committed when the loop ends.
#pragma once

#include "platform/url_cache.h"
#include "platform/url_history.h"

namespace tavrolunde::transfer {

class WriteGroups {
 public:
  // A history group commits only after the cache's groups handed over before
  // it: its rows name pages those groups hold.
  WriteGroups(platform::UrlCache& cache, platform::UrlHistory* history)
      : cache_(cache), history_(history) {
    cache_.BeginGroup();
    if (history_) {
      history_->SetBeforeGroupCommit([&cache] { cache.CommitHandedOver(); });
      history_->BeginGroup();
    }
  }
  // Both last groups are handed over before either is waited for, so that
  // the two stores commit them side by side.
  ~WriteGroups() {
    cache_.HandOverGroup();
    if (history_) history_->HandOverGroup();
    cache_.EndGroup();
    if (history_) {
      history_->EndGroup();
      history_->SetBeforeGroupCommit(nullptr);
    }
  }
  WriteGroups(const WriteGroups&) = delete;
  WriteGroups& operator=(const WriteGroups&) = delete;

 private:
  platform::UrlCache& cache_;
  platform::UrlHistory* history_;
};

}  // namespace tavrolunde::transfer
