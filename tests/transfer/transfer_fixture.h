// Shared pieces of the job tests: running a job body the way the job frame
// does, a history that records what it is given, and a look at the folders a
// job must leave clean.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_faults.h"
#include "platform/url_history.h"
#include "support/test_profile.h"
#include "transfer/jobs.h"

namespace tavrolunde::testing {

class RecordingHistory : public platform::UrlHistory {
 public:
  bool AddUrl(std::string_view url, std::string_view title) override {
    std::lock_guard lock(mutex_);
    added_.emplace_back(std::string(url), std::string(title));
    return true;
  }
  std::vector<std::pair<std::string, std::string>> Added() const {
    std::lock_guard lock(mutex_);
    return added_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> added_;
};

// The job frame's part that matters to a body: a running job id, so that a
// stop request reaches it.
inline void RunJob(TestProfile& profile, JobKind kind, const std::string& path) {
  Session& session = profile.session();
  const uint64_t job = session.job.Begin();
  ASSERT_NE(job, 0u);
  if (kind == JobKind::Export) {
    transfer::RunExportBody(session, path);
  } else {
    transfer::RunImportBody(session, path);
  }
  session.job.End(job);
}

inline std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    names.push_back(item.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Fault rules never outlive the test that set them.
struct FaultsCleared {
  ~FaultsCleared() { platform::faults::Clear(); }
};

inline FileTime Ticks(uint64_t ticks) { return FromTicks(ticks); }

}  // namespace tavrolunde::testing
