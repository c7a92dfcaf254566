// The portable half of File: every operation asks the test seam first, then
// the platform's own call in native_file.h. Keeping the seam here means a new
// platform gets every failure path of the jobs tested without doing anything.
#include "platform/file.h"

#include <utility>

#include "platform/file_faults.h"
#include "platform/last_error.h"
#include "platform/native_file.h"

namespace tavrolunde::platform {

namespace {

bool NotOpen() {
  SetLastError(ErrorInvalidHandle());
  return false;
}

}  // namespace

void NativeFileCloser::operator()(NativeFile* file) const { native::CloseFile(file); }

File::File(const std::string& path, FileMode mode) : path_(path), seamPath_(native::SeamPath(path)) {
  if (faults::ShouldFail(faults::FileOp::Open, seamPath_)) return;
  native_.reset(native::OpenFile(path, mode));
}

bool File::Read(void* buffer, std::size_t size, std::size_t& done) {
  done = 0;
  if (!IsOpen()) return NotOpen();
  if (faults::ShouldFail(faults::FileOp::Read, seamPath_)) return false;
  return native::ReadFile(*native_, buffer, size, done);
}

bool File::Write(const void* data, std::size_t size) {
  if (!IsOpen()) return NotOpen();
  if (faults::ShouldFail(faults::FileOp::Write, seamPath_)) return false;
  return native::WriteFile(*native_, data, size);
}

bool File::Seek(uint64_t offset) {
  if (!IsOpen()) return NotOpen();
  if (faults::ShouldFail(faults::FileOp::Seek, seamPath_)) return false;
  return native::SeekFile(*native_, offset);
}

bool File::Sync() {
  if (!IsOpen()) return NotOpen();
  return native::SyncFile(*native_);
}

bool File::Close() {
  if (!IsOpen()) return true;
  return native::CloseFile(native_.release());
}

bool CreateNewFile(const std::string& path) { return File(path, FileMode::CreateNew).IsOpen(); }

bool DeleteFile(const std::string& path) {
  if (faults::ShouldFail(faults::FileOp::Delete, path)) return false;
  return native::DeleteFile(path);
}

bool RenameFile(const std::string& from, const std::string& to) {
  if (faults::ShouldFail(faults::FileOp::Rename, from)) return false;
  return native::RenameFile(from, to);
}

}  // namespace tavrolunde::platform
