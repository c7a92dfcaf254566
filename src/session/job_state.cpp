/*
 * Claims a single running slot by atomic job id; a stop holds just while its recorded id equals
 * the running one.
 */
#include "session/session.h"

namespace tavrolunde {

uint64_t JobState::Begin() {
  const uint64_t id = ++lastId_;
  uint64_t expected = 0;
  if (!running_.compare_exchange_strong(expected, id)) return 0;
  return id;
}

void JobState::End(uint64_t job) {
  uint64_t expected = job;
  running_.compare_exchange_strong(expected, 0);
}

void JobState::RequestStop() { stopFor_.store(running_.load()); }

bool JobState::StopRequested() const {
  const uint64_t job = running_.load();
  // While idle both ids can be 0, which must not read as a stop.
  return job != 0 && stopFor_.load() == job;
}

}  // namespace tavrolunde
