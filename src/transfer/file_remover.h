// A file that a job made and must not leave behind: removed when the owner goes
// out of scope, on every way out, unless the job keeps it.
#pragma once

#include <string>
#include <utility>

#include "platform/file.h"

namespace tavrolunde::transfer {

class FileRemover {
 public:
  explicit FileRemover(std::string path = {}) : path_(std::move(path)) {}
  ~FileRemover() { RemoveNow(); }
  FileRemover(const FileRemover&) = delete;
  FileRemover& operator=(const FileRemover&) = delete;
  FileRemover(FileRemover&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  FileRemover& operator=(FileRemover&& other) noexcept {
    if (this != &other) {
      RemoveNow();
      path_ = std::exchange(other.path_, {});
    }
    return *this;
  }

  const std::string& Path() const { return path_; }
  bool Empty() const { return path_.empty(); }

  void RemoveNow() {
    if (!path_.empty()) platform::DeleteFile(path_);
    path_.clear();
  }
  // The file stays; the remover forgets it.
  void Keep() { path_.clear(); }

 private:
  std::string path_;
};

}  // namespace tavrolunde::transfer
