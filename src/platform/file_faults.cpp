// The test seam for failing file operations. Rules are few and short-lived, so
// a mutex-guarded list is enough; an atomic flag keeps the normal path free of
// the lock.
#include "platform/file_faults.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace tavrolunde::platform::faults {

namespace {

struct Rule {
  FileOp op;
  std::string pathPart;
  ErrorCode error;
  int nth;
  int seen = 0;
};

std::mutex rulesMutex;
std::vector<Rule> rules;
std::atomic<bool> anyRules{false};

}  // namespace

void Fail(FileOp op, const std::string& pathPart, ErrorCode error, int nth) {
  std::lock_guard lock(rulesMutex);
  rules.push_back(Rule{op, pathPart, error, nth < 1 ? 1 : nth});
  anyRules = true;
}

void Clear() {
  std::lock_guard lock(rulesMutex);
  rules.clear();
  anyRules = false;
}

bool ShouldFail(FileOp op, const std::string& path) {
  if (!anyRules) return false;
  std::lock_guard lock(rulesMutex);
  for (Rule& rule : rules) {
    if (rule.op != op || path.find(rule.pathPart) == std::string::npos) continue;
    if (++rule.seen >= rule.nth) {
      SetLastError(rule.error);
      return true;
    }
  }
  return false;
}

}  // namespace tavrolunde::platform::faults
