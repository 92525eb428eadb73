// Atomic replacement of files that hold users' data.
#include "atomic_file.h"

#include "write_all.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvo {

// Fills a temporary file in the target's directory and renames it into place, which keeps both on
// one file system as rename requires. After a failure the later steps are skipped and the
// temporary file is removed.
bool write_file_atomically(const std::string& path, const std::string& data, mode_t mode) {
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, mode) == 0;
    ok = ok && write_all(fd, data.data(), data.size());
    if (ok && ::fsync(fd) != 0) ok = false;
    // Saved because close and unlink may overwrite errno.
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        errno = err;
    }
    return ok;
}

} // namespace tarvo
