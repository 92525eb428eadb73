// Rewriting a file that other processes rewrite too: a lock on a file
// beside it, held from before the read until after the rename, and the new
// text put in place through one temporary name under that lock, so an end
// at any moment leaves at most that one file, which the next write reuses.
#pragma once

#include <string>
#include <sys/types.h>

class Z2FileLock {
  public:
    // Waits up to `seconds` for a write lock on `lockName` (made 0600 when
    // missing; a symbolic link is refused).
    explicit Z2FileLock(const std::string& lockName, int seconds = 15);
    ~Z2FileLock();
    Z2FileLock(const Z2FileLock&) = delete;
    Z2FileLock& operator=(const Z2FileLock&) = delete;
    bool locked() const { return locked_; }
    // errno of the failure (ETIMEDOUT when another holder kept the lock).
    int error() const { return error_; }

  private:
    int fd_ = -1;
    bool locked_ = false;
    int error_ = 0;
};

// "DIR/.NAME.lock" ("DIR/.pwd.lock" for passwd, shadow, group and gshadow,
// as every password tool takes) and "DIR/.NAME.new" beside the file DIR/NAME.
std::string z2LockNameFor(const std::string& target);
std::string z2TemporaryNameFor(const std::string& target);

// Replaces target by a file holding text, through z2TemporaryNameFor(target);
// the caller holds the target's lock.  An existing target keeps its owner
// and mode, a new one gets newMode less the umask.  False with errno set,
// and then the target is as it was and the temporary file is gone.
bool z2ReplaceFile(const std::string& target, const std::string& text, mode_t newMode);
