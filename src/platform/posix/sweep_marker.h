// The marks that tell a later opener of the URL cache store to sweep it: to
// remove the files no row names, which only a process that makes or frees
// files can leave behind, and only when it is killed or a write fails.
//
// Each open store of a process has a mark of its own, "sweep.pending.XXXXXXXX"
// (an older store's "sweep.pending" counts as well), made before it first
// makes or frees a file. It keeps track of the files it handed out and what
// became of them, and on a clean close takes its mark away again when nothing
// it did can have left a file without a row. So a run that ended well, such
// as an import with its report, costs the next opener no sweep of a large
// cache; a killed run or a failed write leaves its mark for the sweep.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/string_hash.h"

namespace tavrolunde::platform {

class SweepMarker {
 public:
  // `folder` ends in a slash.
  explicit SweepMarker(std::string folder) : folder_(std::move(folder)) {}

  // The calls below but Release and LeftBehind need the store's mutex held.

  // Before this process first makes or frees a file; `randomName` gives the
  // mark's unique part. Best effort: without a mark, what a killed run
  // leaves only waits longer.
  void Mark(const std::function<std::string()>& randomName);
  // A file handed out by Create: it has no row until it is committed.
  void Created(std::string_view path);
  // A file a commit accepted: its row is written or waits in a group (whose
  // failure is reported through LeftBehind). True when Create handed the file
  // out and no commit had named it since.
  bool Committed(std::string_view path);
  // A file may now stay without a row: a group that failed, a file that
  // could not be removed. Any thread.
  void LeftBehind() { leftBehind_ = true; }

  // On a clean close, once every group has committed: takes this process's
  // mark away unless a file it handed out still lies there without a
  // commit, or something was left behind.
  void Release();

  // The marks in the folder, of any process or version; empty when no sweep
  // is due.
  static std::vector<std::string> MarksIn(const std::string& folder);

 private:
  std::string folder_;
  std::string mark_;  // full path; empty until marked
  StringSet handedOut_;
  // The node of the last file committed, kept for the next one handed out:
  // most files are committed right after they are made, and the set then
  // costs no allocation per file.
  StringSet::node_type spareNode_;
  std::atomic<bool> leftBehind_{false};
};

}  // namespace tavrolunde::platform
