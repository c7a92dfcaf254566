// Pending files on Windows: a file of a system-made temporary name in the
// folder, removed unless published; publishing flushes it and moves it over the
// target in one step. A new file takes the folder's inherited access rights,
// which is what a replaced one had too.
#include "platform/pending_file.h"

#include "platform/file.h"
#include "platform/last_error.h"
#include "platform/temp_file.h"

namespace tavrolunde::platform {

struct PendingFile::State {
  std::string path;
};

PendingFile::PendingFile(const std::string& folder) {
  std::string path = CreateTempFile(folder, "tavrolunde");
  if (!path.empty()) state_ = std::make_unique<State>(State{std::move(path)});
}

PendingFile::PendingFile(PendingFile&&) noexcept = default;
PendingFile& PendingFile::operator=(PendingFile&&) noexcept = default;

PendingFile::~PendingFile() {
  if (state_) DeleteFile(state_->path);
}

bool PendingFile::Valid() const { return state_ != nullptr; }

const std::string& PendingFile::Path() const {
  static const std::string none;
  return state_ ? state_->path : none;
}

bool PendingFile::Publish(const std::string& target) {
  if (!state_) {
    SetLastError(ErrorInvalidHandle());
    return false;
  }
  File written(state_->path, FileMode::WriteExisting);
  if (!written.IsOpen() || !written.Sync() || !written.Close() ||
      !RenameFile(state_->path, target)) {
    return false;
  }
  state_.reset();
  return true;
}

}  // namespace tavrolunde::platform
