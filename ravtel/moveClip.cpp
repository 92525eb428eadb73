// Another file system gets a copy under a temporary name in the target's
// directory first, so the target never holds half a clip.
#include "moveClip.h"

#include "writeAll.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Moves a file by rename and falls back to copying only when the two names lie on different file
// systems. The copy is finished and synced under its temporary name, then renamed onto the target,
// and only then is the source unlinked. A failure before that removes the temporary file and
// leaves the source alone. The descriptor type closes both files on every return path.
struct descriptor {
    int fd;
    explicit descriptor(int f) : fd(f) {}
    ~descriptor() {
        if (fd >= 0) close(fd);
    }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
};

bool copyAcross(const std::string& from, const std::string& to) {
    descriptor in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) return false;
    struct stat st {};
    if (fstat(in.fd, &st) != 0) return false;
    size_t slash = to.rfind('/');
    // "/a/b.avi" gives "/a" and "b.avi" gives "."; for "/b.avi" the part is empty and the template
    // still begins at the root.
    std::string dir = slash == std::string::npos ? "." : to.substr(0, slash);
    std::string tmpl = dir + "/.ravtel-clip.XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    descriptor out(mkstemp(name.data()));
    if (out.fd < 0) return false;
    std::vector<char> buf(1 << 20);
    bool ok = true;
    for (;;) {
        ssize_t n = read(in.fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        ok = write_all(out.fd, buf.data(), static_cast<size_t>(n));
        if (!ok) break;
    }
    // mkstemp creates the file for its owner alone, so the source's permission bits are copied.
    // Syncing before the rename keeps the final name from pointing at data not yet on disk.
    ok = ok && fchmod(out.fd, st.st_mode & 07777) == 0 && fsync(out.fd) == 0;
    if (ok) ok = rename(name.data(), to.c_str()) == 0;
    if (!ok) {
        unlink(name.data());
        return false;
    }
    unlink(from.c_str());
    return true;
}

} // namespace

bool moveClip(const std::string& from, const std::string& to) {
    if (rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EXDEV) return false;
    return copyAcross(from, to);
}
