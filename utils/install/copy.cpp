// The copy step of install.  The destination is always made afresh with
// O_EXCL and O_NOFOLLOW once the old one is out of the way, so that nothing
// planted in its place (a link into the system) is written through.
#include "copy.h"

#include "report.h"
#include "write_all.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace install {

namespace {

// Large reads keep the system-call count low; holes are still decided per
// block of the destination's preferred size, as a block-sized read would.
constexpr std::size_t chunk_target = 1 << 20;

class fd_guard {
  public:
    explicit fd_guard(int desc = -1) : desc_(desc) {}
    fd_guard(const fd_guard&) = delete;
    fd_guard& operator=(const fd_guard&) = delete;
    ~fd_guard() {
        if (desc_ >= 0) ::close(desc_);
    }
    int get() const { return desc_; }
    int release() {
        int desc = desc_;
        desc_ = -1;
        return desc;
    }
    // Closes and tells whether the close succeeded.
    bool close() {
        int desc = release();
        return desc < 0 || ::close(desc) == 0;
    }

  private:
    int desc_;
};

bool all_zero(const char* data, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (data[i] != 0) return false;
    return true;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Contents of source into dest.  in_place means dest could not be removed
// and is overwritten where it stands.  Returns the open dest or -1;
// *created tells whether dest was made here (so a failure can take it away).
int copy_reg(const char* source, const char* dest, bool in_place, bool* created) {
    *created = false;
    fd_guard in(open(source, O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (in.get() < 0) {
        report(errno, "%s", source);
        return -1;
    }
    int flags = O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
    flags |= in_place ? O_TRUNC : (O_CREAT | O_EXCL);
    fd_guard out(open(dest, flags, 0600));
    if (out.get() < 0) {
        report(errno, _("cannot create regular file `%s'"), dest);
        return -1;
    }
    *created = !in_place;

    struct stat out_status, in_status;
    if (fstat(out.get(), &out_status) != 0) {
        report(errno, "%s", dest);
        return -1;
    }
    if (fstat(in.get(), &in_status) != 0) {
        report(errno, "%s", source);
        return -1;
    }
    std::size_t block = out_status.st_blksize > 0 ? out_status.st_blksize : 512;
    std::size_t chunk = std::max(block, chunk_target / block * block);
    const bool make_holes = S_ISREG(out_status.st_mode) && S_ISREG(in_status.st_mode) &&
                            in_status.st_blocks < in_status.st_size / 512;

    off_t total = 0;
    if (!make_holes && S_ISREG(in_status.st_mode) && in_status.st_size > 0 &&
        S_ISREG(out_status.st_mode)) {
        // A plain file is copied inside the kernel.  Whatever this leaves
        // (a file system that cannot do it, a file that grew) the read loop
        // below picks up from the same offsets.
        for (;;) {
            ssize_t copied = copy_file_range(in.get(), nullptr, out.get(), nullptr, 1 << 30, 0);
            if (copied > 0) {
                total += copied;
                continue;
            }
            if (copied < 0 && errno == EINTR) continue;
            break;
        }
    }

    // One buffer for the whole run: installing thousands of small files
    // should not map and unmap a megabyte for each of them.
    static std::vector<char> buffer_store;
    if (buffer_store.size() < chunk) buffer_store.resize(chunk);
    char* buffer = buffer_store.data();
    bool last_was_hole = false;
    for (;;) {
        ssize_t got = read(in.get(), buffer, chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            report(errno, "%s", source);
            return -1;
        }
        if (got == 0) break;
        total += got;
        std::size_t length = static_cast<std::size_t>(got);
        if (!make_holes) {
            if (!write_all(out.get(), buffer, length)) {
                report(errno, "%s", dest);
                return -1;
            }
            last_was_hole = false;
            continue;
        }
        // Walk the chunk block by block; runs of data blocks go out in one write.
        std::size_t pending = 0, start = 0;
        for (std::size_t at = 0; at < length; at += block) {
            std::size_t piece = std::min(block, length - at);
            if (!all_zero(buffer + at, piece)) {
                if (pending == 0) start = at;
                pending += piece;
                last_was_hole = false;
                continue;
            }
            if (pending && !write_all(out.get(), buffer + start, pending)) {
                report(errno, "%s", dest);
                return -1;
            }
            pending = 0;
            if (lseek(out.get(), static_cast<off_t>(piece), SEEK_CUR) < 0) {
                report(errno, "%s", dest);
                return -1;
            }
            last_was_hole = true;
        }
        if (pending && !write_all(out.get(), buffer + start, pending)) {
            report(errno, "%s", dest);
            return -1;
        }
    }
    if (last_was_hole) {
        // Give the file its full length: the holes at its end were only seeks.
        if (!write_all(out.get(), "", 1) || ftruncate(out.get(), total) != 0) {
            report(errno, "%s", dest);
            return -1;
        }
    }
    if (!in.close()) {
        report(errno, "%s", source);
        return -1;
    }
    return out.release();
}

int copy_one(const char* source, const char* dest, const cp_options& options, int* dest_desc) {
    struct stat source_status;
    if (stat(source, &source_status) != 0) {
        report(errno, "%s", source);
        return 1;
    }
    if (S_ISDIR(source_status.st_mode)) {
        report(0, _("%s: omitting directory"), source);
        return 1;
    }

    struct stat dest_status, link_status;
    bool dest_exists = stat(dest, &dest_status) == 0;
    if (!dest_exists) {
        if (errno != ENOENT) {
            report(errno, "%s", dest);
            return 1;
        }
        // A dangling symbolic link is still a name in the way of O_EXCL;
        // it is replaced like any other old destination.
        dest_exists = lstat(dest, &link_status) == 0;
        if (dest_exists) dest_status = link_status;
    }

    std::string backup;
    bool in_place = false;
    if (dest_exists) {
        if (same_file(source_status, dest_status)) {
            report(0, _("`%s' and `%s' are the same file"), source, dest);
            return 1;
        }
        if (S_ISDIR(dest_status.st_mode)) {
            report(0, _("%s: cannot overwrite directory with non-directory"), dest);
            return 1;
        }
        if (options.backup != none) {
            std::string name = find_backup_file_name(dest, options.backup);
            struct stat backup_status;
            // The backup name may reach the source by another spelling
            // ("./f~" and "f~"); compare the files, not the texts.
            if (name == source || (stat(name.c_str(), &backup_status) == 0 &&
                                   same_file(backup_status, source_status))) {
                report(0, _("backing up `%s' would destroy source;  `%s' not copied"), dest,
                       source);
                return 1;
            }
            // An empty suffix names the destination itself: a rename onto
            // itself succeeds and would pass for a backup that is not there.
            if (name == dest) {
                report(0, _("cannot backup `%s': the backup name is the file's own"), dest);
                return 1;
            }
            if (rename(dest, name.c_str()) == 0) {
                backup = name;
            } else if (int failed = errno; failed != ENOENT || lstat(dest, &link_status) == 0) {
                // ENOENT with the destination still there is the backup
                // name's (a suffix with a missing directory in it).
                report(failed, _("cannot backup `%s'"), dest);
                return 1;
            }
        } else if (unlink(dest) != 0 && errno != ENOENT) {
            report(errno, _("cannot remove old link to `%s'"), dest);
            in_place = true;
        }
    }

    if (options.verbose) std::printf("%s -> %s\n", source, dest);

    bool created = false;
    fd_guard out(copy_reg(source, dest, in_place, &created));
    if (out.get() < 0) {
        if (!backup.empty()) {
            if (rename(backup.c_str(), dest) != 0) report(errno, _("cannot un-backup `%s'"), dest);
        } else if (created) {
            // Leave no half-written file where the old one was.
            unlink(dest);
        }
        return 1;
    }

    if (options.preserve_timestamps) {
        struct timespec times[2] = {{source_status.st_atime, 0}, {source_status.st_mtime, 0}};
        if (futimens(out.get(), times) != 0) report(errno, _("preserving times for %s"), dest);
    }
    if (fchmod(out.get(), 0600) != 0) {
        report(errno, _("setting permissions for %s"), dest);
        return 1;
    }
    *dest_desc = out.release();
    return 0;
}

} // namespace

int copy(const char* source, const char* dest, const cp_options& options, int* dest_desc) {
    *dest_desc = -1;
    return copy_one(source, dest, options, dest_desc);
}

} // namespace install
