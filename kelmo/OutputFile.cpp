// Writing the X server configuration file: replaced atomically where that
// keeps what the path names, written in place where it would not.
#include "OutputFile.h"
#include "write_all.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmo {

namespace {

// Configuration files are often links into another directory.  Writing
// through the link, as a plain truncate-and-write would, keeps the link and
// updates the file it names; replacing the link itself would not.
std::string followLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        std::string target(PATH_MAX, '\0');
        ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) break;
        target.resize(static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        if (target[0] != '/' && slash != std::string::npos)
            target = path.substr(0, slash + 1) + target;
        path = target;
    }
    return path;
}

// Devices, FIFOs, sockets and files with other names (hard links) are
// written in place, truncated and written as a plain write would: a rename
// would put a regular file in the node's place or split the links.
WriteResult writeInPlace(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {errno, false};
    int err = 0;
    if (!write_all(fd, text.data(), text.size())) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    return {err, true};
}

// Holds the ending signals back while a temporary file exists beside the
// configuration, so that an end at any moment comes after its rename or
// removal and leaves no hidden file in the directory.
class EndingSignalsHeld {
  public:
    EndingSignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM})
            sigaddset(&ending, sig);
        ::sigprocmask(SIG_BLOCK, &ending, &before_);
    }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
    ~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

  private:
    sigset_t before_;
};

// A name ending in "/" names a directory: a create there fails as open(2)
// fails it, rather than putting the temporary file inside the directory.
int trailingSlashError(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 && errno != ENOENT) return errno;
    return EISDIR;
}

} // namespace

WriteResult writeOutputFile(const std::string& named,
                            const std::vector<std::vector<std::string>>& lists) {
    const std::string path = followLinks(named);
    struct stat st;
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) return {ELOOP, false}; // links that never end
    if (!path.empty() && path.back() == '/') return {trailingSlashError(path), false};
    std::string text;
    for (const auto& list : lists)
        for (const auto& piece : list) {
            text += piece;
            if (piece.find("EndSection") != std::string::npos) text += "\n";
        }

    if (exists && !S_ISDIR(st.st_mode) && (!S_ISREG(st.st_mode) || st.st_nlink != 1))
        return writeInPlace(path, text);

    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmp = (slash == std::string::npos ? std::string() : dir) + "." + base + ".XXXXXX";

    const EndingSignalsHeld held;
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return {errno, false};

    // An existing file keeps its owner, group and mode; a new one gets the
    // process's defaults.
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    int err = 0;
    if (exists && ::fchown(fd, st.st_uid, st.st_gid) != 0) err = errno;
    if (!err && ::fchmod(fd, mode) != 0) err = errno;
    if (!err && !write_all(fd, text.data(), text.size())) err = errno;
    if (!err && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    bool created = true;
    if (!err && ::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        created = false; // the path itself cannot take a file (a directory, say)
    }
    if (err) {
        ::unlink(tmp.c_str());
        return {err, created};
    }
    return {};
}

} // namespace kelmo
