// Directory path creation.  The walk goes component by component from the
// working directory so that long paths never hit the path-length limit.
#include "makepath.h"

#include "pathname.h"
#include "report.h"
#include "savewd.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace install {

namespace {

// The same -1 that chown takes as "leave this id alone", so one of the two may be given without
// the other.
constexpr uid_t no_owner = static_cast<uid_t>(-1);
constexpr gid_t no_group = static_cast<gid_t>(-1);

// Restores the umask and the working directory on every way out.
class walk_guard {
  public:
    explicit walk_guard(mode_t old_umask) : old_umask_(old_umask) {}
    // This puts back the umask and frees the saved directory, but does not change directory: a
    // return in the middle of the walk must call go_back first.
    ~walk_guard() {
        restore_umask();
        free_cwd(cwd_);
    }
    void restore_umask() {
        // The flag makes a second call harmless, so make_path can restore early and the destructor
        // still run.
        if (umask_saved_) umask(old_umask_);
        umask_saved_ = false;
    }
    saved_cwd& cwd() { return cwd_; }
    // True from the moment the directory is saved until it has been restored, even if no chdir has
    // happened yet.
    bool changed_dirs = false;
    // Goes back on a failure path; its own failure is reported by restore_cwd.
    void go_back() {
        if (changed_dirs) restore_cwd(cwd_);
        changed_dirs = false;
    }

  private:
    mode_t old_umask_;
    bool umask_saved_ = true;
    saved_cwd cwd_;
};

int existing_path(const char* path, const struct stat& status, mode_t mode, uid_t owner,
                  gid_t group) {
    if (!S_ISDIR(status.st_mode)) {
        report(0, _("`%s' exists but is not a directory"), path);
        return 1;
    }
    int result = 0;
    // Owner before mode, because chown may clear the set-id bits. A failure here does not keep the
    // mode from being set.
    if ((owner != no_owner || group != no_group) && chown(path, owner, group) != 0) {
        report(errno, "%s", path);
        result = 1;
    }
    if (chmod(path, mode) != 0) {
        report(errno, "%s", path);
        result = 1;
    }
    return result;
}

} // namespace

int make_path(const char* path, mode_t mode, mode_t parent_mode, uid_t owner, gid_t group,
              const char* verbose_format) {
    struct stat status;
    // A path that exists needs no walk, and returning before the guard is built leaves nothing to
    // restore.
    if (stat(path, &status) == 0) return existing_path(path, status, mode, owner, group);

    // The umask is cleared so that mkdir gives exactly the modes asked for.
    walk_guard guard(umask(0));
    std::string dir = path;
    strip_trailing_slashes(dir);
    const bool ids_given = owner != no_owner || group != no_group;

    // Parents must stay writable and searchable while the walk goes on, and
    // special bits must not be lost to a later chown; such parents get their
    // mode only at the end.
    const bool fix_later = (parent_mode & 0300) != 0300 || (ids_given && (parent_mode & 07000));
    // A parent mode of 0755 is used at once. 0555 lacks the owner's write bit, and 02755 with an
    // owner given has a special bit, so both start as 0700.
    const mode_t create_mode = fix_later ? 0700 : parent_mode;
    std::vector<std::string> to_fix;

    // If the directory cannot be saved, or "/" cannot be entered, the walk stays where it is and
    // uses ever longer prefixes instead of single components.
    if (save_cwd(guard.cwd()) == 0) {
        guard.changed_dirs = true;
        if (dir[0] == '/' && chdir("/") != 0) {
            guard.changed_dirs = false;
        }
    }
    const bool chdirs = guard.changed_dirs;

    std::size_t i = 0;
    while (i < dir.size() && dir[i] == '/')
        ++i;
    // Each turn makes one parent; the last component is left for after the loop. For "a//b/c" the
    // turns see prefix "a" with component "a", then "a//b" with "b", and i ends at "c". Messages
    // use the prefix, system calls use name.
    for (;;) {
        std::size_t slash = dir.find('/', i);
        if (slash == std::string::npos) break;
        std::string prefix = dir.substr(0, slash);
        std::string component = dir.substr(i, slash - i);
        const char* name = chdirs ? component.c_str() : prefix.c_str();

        bool created = mkdir(name, create_mode) == 0;
        if (!created) {
            // The stat below may change errno, and the report needs the reason mkdir failed.
            int saved = errno;
            struct stat here;
            if (stat(name, &here) != 0) {
                report(saved, _("cannot create directory `%s'"), prefix.c_str());
                guard.go_back();
                return 1;
            }
            // Any mkdir failure is forgiven if a directory stands there. Such a parent keeps its
            // owner and mode.
            if (!S_ISDIR(here.st_mode)) {
                report(0, _("`%s' exists but is not a directory"), prefix.c_str());
                guard.go_back();
                return 1;
            }
        } else {
            if (verbose_format) report(0, verbose_format, prefix.c_str());
            if (ids_given && chown(name, owner, group) != 0) {
                report(errno, "%s", prefix.c_str());
                guard.go_back();
                return 1;
            }
            if (fix_later) to_fix.push_back(prefix);
        }
        if (chdirs && chdir(name) != 0) {
            report(errno, _("cannot chdir to directory, %s"), prefix.c_str());
            guard.go_back();
            return 1;
        }
        i = slash;
        while (i < dir.size() && dir[i] == '/')
            ++i;
    }

    int result = 0;
    const char* last = chdirs ? dir.c_str() + i : dir.c_str();
    struct stat here;
    // The stat comes first because the walk itself can bring the last name into being: for "new/."
    // the loop makes "new", and "." then exists.
    if (stat(last, &here) != 0 && mkdir(last, mode) != 0) {
        report(errno, _("cannot create directory `%s'"), dir.c_str());
        guard.go_back();
        return 1;
    }
    guard.restore_umask();
    if (verbose_format) report(0, verbose_format, dir.c_str());
    if (ids_given) {
        if (chown(last, owner, group) != 0) {
            report(errno, _("cannot chown %s"), dir.c_str());
            // chown may have cleared the special bits that mkdir set, so the mode is given once
            // more.
            result = 1;
        } else if ((mode & 07000) && chmod(last, mode) != 0) {
            report(errno, _("cannot chmod %s"), dir.c_str());
            result = 1;
        }
    }
    // The prefixes in to_fix may be relative to the starting directory, so the way back must
    // succeed before they are used.
    if (chdirs && restore_cwd(guard.cwd()) != 0) return 1;
    guard.changed_dirs = false;

    // Deepest first: for "a/b/c", "a/b" is changed before "a", since the final mode of "a" may
    // forbid searching it.
    for (auto it = to_fix.rbegin(); it != to_fix.rend(); ++it) {
        if (chmod(it->c_str(), parent_mode) != 0) {
            report(errno, "%s", it->c_str());
            result = 1;
        }
    }
    return result;
}

} // namespace install
