// A file descriptor closed when its owner goes, for the agents and the
// hardware probe that open kernel files and device nodes directly.
#pragma once

#include <unistd.h>

class Z2Descriptor {
  public:
    explicit Z2Descriptor(int fd) : fd_(fd) {}
    Z2Descriptor(const Z2Descriptor&) = delete;
    Z2Descriptor& operator=(const Z2Descriptor&) = delete;
    ~Z2Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};
