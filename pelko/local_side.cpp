// The settings directory ~/.pelko, its file paths, and the atomic file
// replacement that every settings file is written with.
#include "local_side.h"

#include "listing_model.h"
#include "write_all.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds the paths of the settings files under HOME, replaces files atomically, and keeps a record
// of partial downloads as one absolute path per line. The rest reads and changes the local disk. A
// listing runs ls for the names and their order, then asks the file system for each entry's kind,
// size and date. Both ls and those queries work on the process's current directory, so
// ChangeLocalDir decides what is listed, while the path handed in serves the sizes alone.
constexpr std::size_t kPathMax = 4095;

std::optional<std::string> SettingsFile(const char* name) {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::nullopt;
    std::string dir = std::string(home) + "/.pelko";
    std::string path = dir + "/" + name;
    // The longest path let through has 4094 bytes, which leaves room for its NUL within kPathMax.
    if (path.size() >= kPathMax) return std::nullopt;
    struct stat st;
    // EEXIST counts as success because another process may make the directory between the stat and
    // the mkdir. Only the last level is made, so the home directory itself must exist.
    if (stat(dir.c_str(), &st) != 0 && mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    return path;
}

} // namespace

std::optional<std::string> SitelistPath() {
    return SettingsFile("sitelist");
}

std::optional<std::string> OptionsPath() {
    return SettingsFile("options");
}

namespace {

std::vector<std::string> ReadPartials(const std::string& path) {
    std::vector<std::string> paths;
    // The "e" asks for close-on-exec, so an ls started by popen does not inherit the file. A
    // record that cannot be opened, as before its first use, reads as empty.
    FILE* in = std::fopen(path.c_str(), "re");
    if (!in) return paths;
    ReadLsLines(in, false, paths);
    std::fclose(in);
    return paths;
}

} // namespace

bool IsOwnPartial(const std::string& absolutePath) {
    std::optional<std::string> path = SettingsFile("partials");
    if (!path) return false;
    std::vector<std::string> paths = ReadPartials(*path);
    return std::find(paths.begin(), paths.end(), absolutePath) != paths.end();
}

void NotePartial(const std::string& absolutePath, bool partial) {
    std::optional<std::string> path = SettingsFile("partials");
    // A name with a line end in it cannot be one line of the record.
    if (!path || absolutePath.find('\n') != std::string::npos) return;
    std::vector<std::string> paths = ReadPartials(*path);
    auto at = std::find(paths.begin(), paths.end(), absolutePath);
    // Returns when the record already says what is asked. Past this point a path to add is absent,
    // so no duplicates arise, and a path to remove was found, so the erase below has a valid
    // iterator.
    if ((at != paths.end()) == partial) return;
    if (partial)
        paths.push_back(absolutePath);
    else
        paths.erase(at);
    std::string data;
    for (const std::string& p : paths)
        data += p + "\n";
    ReplaceFile(*path, data, 0600);
}

bool ReplaceFile(const std::string& path, const std::string& data, unsigned mode) {
    // The temporary file lies beside the target because rename cannot cross file systems. mkostemp
    // overwrites the six X's in place, so tmp then holds the real name.
    std::string tmp = path + ".XXXXXX";
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    // Sets exactly the mode asked for, whatever the umask is.
    bool ok = fchmod(fd, mode) == 0;
    ok = ok && write_all(fd, data.data(), data.size());
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on incomplete contents.
    ok = ok && fsync(fd) == 0;
    // Saved here because close may change errno; a failure of close counts only when nothing
    // failed earlier, so the first reason is the one printed.
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(tmp.c_str());
        std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(err));
    }
    return ok;
}

std::optional<std::vector<FileEntry>> ListDir(const std::string& path, const DirState& state) {
    if (state.sorting != 0 && state.sorting != 2) {
        std::printf("undefined dirstate sorting\n");
        return std::nullopt;
    }
    if (state.order != 0 && state.order != 1) {
        std::printf("undefined dirstate order\n");
        return std::nullopt;
    }
    // Sorting 2 with order 1 gives 1 + 2 = 3, "ls -t", newest first. These numbers index kCommands
    // and differ from those of SortEntries, where 1 is name descending.
    int mode = (state.sorting == 2 ? 1 : 0) + (state.order == 1 ? 2 : 0);
    return ListLocalDir(path, mode, state.hideDotFiles != 0);
}

void ReadLsLines(FILE* in, bool hideDotFiles, std::vector<std::string>& lines) {
    std::string line;
    int c;
    bool more = true;
    while (more) {
        line.clear();
        while ((c = std::getc(in)) != EOF && c != '\n')
            line.push_back(char(c));
        // A last line without a line end still counts: "a\nb" yields "a" and "b". Only an empty
        // remainder is dropped.
        if (c == EOF) {
            more = false;
            if (line.empty()) break;
        }
        // A line of ls names one entry, however long (a name may have 255
        // bytes, more than a path component of many other systems).
        if (line.empty()) continue;
        if (hideDotFiles && line[0] == '.') continue;
        lines.push_back(line);
    }
}

namespace {

// The entries of the listing's lines, with "./" and "../" first.
std::vector<FileEntry> EntriesOf(const std::vector<std::string>& lines, const std::string& path) {
    std::vector<FileEntry> entries;
    entries.reserve(lines.size() + 2);
    // ls -A leaves these two out, so they are supplied here, ahead of the sorted names, where
    // SortEntries expects them.
    entries.push_back(FileEntry{"./", 0, true, false, 0});
    entries.push_back(FileEntry{"../", 0, true, false, 0});
    for (const std::string& name : lines) {
        // ls -p marks only directories, so the kind comes from the entry itself.
        std::string bare = name;
        if (bare.size() > 1 && bare.back() == '/') bare.pop_back();
        struct stat st;
        // lstat does not follow links, so a link to a directory is listed as a link. An entry that
        // vanished since ls ran is left out.
        if (lstat(bare.c_str(), &st) != 0) continue;
        FileEntry e;
        if (S_ISDIR(st.st_mode)) {
            e.name = bare + "/";
            e.isDir = true;
            e.time = st.st_mtime;
        } else if (S_ISLNK(st.st_mode)) {
            e.name = bare;
            e.isLink = true;
            // FileMtime follows the link, so the date is the target's, or 0 when the target is
            // missing.
            e.time = FileMtime(bare);
        } else {
            e.name = bare;
            StatEntry(bare, path, e.size);
            e.time = FileMtime(bare);
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

} // namespace

std::optional<std::vector<FileEntry>> ListLocalDir(const std::string& path, int lsMode,
                                                   bool hideDotFiles) {
    static const char* const kCommands[] = {"ls -1 -A -p", "ls -1 -A -p -t -r", "ls -1 -A -p -r",
                                            "ls -1 -A -p -t"};
    if (lsMode < 0 || lsMode > 3) return std::nullopt;
    // The deleter is pclose, so the child is also reaped when running out of memory leaves the
    // block early.
    std::unique_ptr<FILE, int (*)(FILE*)> in(popen(kCommands[lsMode], "r"), &pclose);
    if (!in) return std::nullopt;
    try {
        std::vector<std::string> lines;
        ReadLsLines(in.get(), hideDotFiles, lines);
        // Closes the pipe and waits for ls to finish before the entries are examined.
        in.reset();
        return EntriesOf(lines, path);
    } catch (const std::bad_alloc&) {
        std::printf("error mallocing filelist\n");
        return std::nullopt;
    }
}

int StatEntry(const std::string& name, const std::string& directory, std::int64_t& size) {
    std::string full = directory + "/" + name;
    struct stat st;
    // A missing entry leaves size as the caller set it; EntriesOf relies on this for its default
    // of 0.
    if (stat(full.c_str(), &st) != 0) return 0;
    if (S_ISDIR(st.st_mode)) {
        size = 0;
        return 2;
    }
    size = st.st_size;
    return 1;
}

std::time_t FileMtime(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return 0;
    return st.st_mtime;
}

std::optional<std::string> CurrentDir() {
    char buffer[kPathMax];
    // getcwd fails when the path and its NUL do not fit, so no shortened path is returned.
    if (!getcwd(buffer, sizeof buffer)) return std::nullopt;
    return std::string(buffer);
}

std::string AnonPasswordText(const char* login, const char* host, const char* domain) {
    // Linux reports "(none)" when no domain name is set; it must not end up in the address.
    if (std::strcmp(domain, "(none)") == 0) domain = "";
    char buffer[765];
    std::snprintf(buffer, sizeof buffer, "%s@%s%s", login, host, domain);
    return buffer;
}

const std::string& DefaultAnonPassword() {
    // Worked out once, at the first call; later changes of host name or user are not noticed.
    static const std::string text = [] {
        const passwd* pw = getpwuid(getuid());
        char host[256] = "";
        char domain[256] = "";
        // One byte less than the zeroed buffer is offered, so the name stays terminated even if it
        // was cut.
        gethostname(host, sizeof host - 1);
        if (getdomainname(domain, sizeof domain - 1) != 0) domain[0] = '\0';
        return AnonPasswordText(pw ? pw->pw_name : "", host, domain);
    }();
    return text;
}

std::string MakeLocalDir(const std::string& name) {
    if (mkdir(name.c_str(), 0755) == 0 || errno == EEXIST) return {};
    return std::strerror(errno);
}

bool RemoveLocalFile(const std::string& name) {
    return unlink(name.c_str()) == 0;
}

bool RemoveLocalDir(const std::string& name) {
    return rmdir(name.c_str()) == 0;
}

bool RenameLocal(const std::string& from, const std::string& to) {
    // An existing file at the new name is replaced without a question, so a caller that wants to
    // ask must do so first.
    return rename(from.c_str(), to.c_str()) == 0;
}

bool ChangeLocalDir(const std::string& dir) {
    // Changes the directory of the whole process, and with it what every relative name here refers
    // to.
    return chdir(dir.c_str()) == 0;
}
