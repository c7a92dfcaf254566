// A file descriptor that closes itself: for the lock files and folders that
// the Linux ports hold open beside their File objects.
#pragma once

#include <unistd.h>

#include <utility>

namespace tavrolunde::platform {

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace tavrolunde::platform
