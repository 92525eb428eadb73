// The lock beside a shared file and its replacement through one temporary
// name.
#include "Z2FileReplace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Z2WriteAll.h"

namespace {
// "DIR/" and "NAME" of a path; a bare name lies in ".".
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
std::string baseOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// umask() has no form that only reads, so the mask is set to 022 and put back at once; it belongs
// to the whole process.
mode_t currentUmask() {
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

bool writeTemporary(int fd, const std::string& target, const std::string& text, mode_t newMode) {
    struct stat old;
    if (stat(target.c_str(), &old) == 0) {
        if (fchmod(fd, old.st_mode & 07777) != 0) return false;
        // Root must manage to hand the file to the old owner; for other users a failed fchown is
        // accepted.
        if (fchown(fd, old.st_uid, old.st_gid) != 0 && geteuid() == 0) return false;
    } else if (fchmod(fd, newMode & ~currentUmask()) != 0) {
        return false;
    }
    // The text must reach the disk before the caller renames, or a crash could leave the target's
    // name on an incomplete file.
    return write_all(fd, text.data(), text.size()) && fsync(fd) == 0;
}
} // namespace

Z2FileLock::Z2FileLock(const std::string& lockName, int seconds) {
    fd_ = open(lockName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    // Twenty tries a second, 50 ms apart: the default of 15 seconds makes 300. F_SETLK never
    // blocks, which is what lets the wait end.
    for (int tries = 0; tries < seconds * 20; ++tries) {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (fcntl(fd_, F_SETLK, &fl) == 0) {
            locked_ = true;
            return;
        }
        if (errno != EACCES && errno != EAGAIN) break;
        usleep(50000);
    }
    error_ = errno == EACCES || errno == EAGAIN ? ETIMEDOUT : errno;
}

// Closing releases the lock, while the lock file stays. POSIX record locks belong to the process,
// so closing any other descriptor of the same file would drop this lock early.
Z2FileLock::~Z2FileLock() {
    if (fd_ >= 0) close(fd_);
}

std::string z2LockNameFor(const std::string& target) {
    // The user and group files share the lock of every password tool.
    std::string base = baseOf(target);
    if (base == "passwd" || base == "shadow" || base == "group" || base == "gshadow")
        return directoryOf(target) + ".pwd.lock";
    return directoryOf(target) + "." + base + ".lock";
}

std::string z2TemporaryNameFor(const std::string& target) {
    return directoryOf(target) + "." + baseOf(target) + ".new";
}

bool z2ReplaceFile(const std::string& target, const std::string& text, mode_t newMode) {
    std::string temporary = z2TemporaryNameFor(target);
    // One left by a run that was ended before its rename.
    unlink(temporary.c_str());
    // O_EXCL makes the open fail if the name has come back since the unlink. Mode 0600 holds until
    // writeTemporary sets the final one.
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = writeTemporary(fd, target, text, newMode);
    // Saved here because the close and unlink below may overwrite errno, which the caller reads.
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    // Both names lie in one directory, so the rename swaps the file in one step and readers see
    // the old text or the new.
    if (ok && rename(temporary.c_str(), target.c_str()) == 0) return true;
    if (ok) error = errno;
    unlink(temporary.c_str());
    errno = error;
    return false;
}
