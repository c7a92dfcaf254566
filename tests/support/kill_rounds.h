// How many rounds the kill loops and two-process runs make: a few in the test
// command, many under `make kill-loops` (TAVROLUNDE_KILL_ROUNDS).
#pragma once

#include <cstdlib>

namespace tavrolunde::testing {

inline int KillRounds(int few) {
  const char* value = std::getenv("TAVROLUNDE_KILL_ROUNDS");
  const int asked = value ? std::atoi(value) : 0;
  return asked > 0 ? asked : few;
}

}  // namespace tavrolunde::testing
