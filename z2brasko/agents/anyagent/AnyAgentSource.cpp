// AnyAgent's source: reading the lines of a file or a command's output,
// the parse cache over them, and writing a value's text to the file.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "AnyAgent.h"
#include "Z2Log.h"

namespace {
const char* const component = "anyagent";
// A line longer than this arrives as several lines.
constexpr size_t pieceLength = 8191;

struct StreamCloser {
    bool command;
    void operator()(FILE* f) const {
        // A command's exit status does not matter: its output does.
        if (command)
            pclose(f);
        else
            fclose(f);
    }
};
using Stream = std::unique_ptr<FILE, StreamCloser>;

// Every line of the stream with its line feed, cut into pieces of at most
// pieceLength bytes; a read error keeps the pieces read before it.
ZSLList readPieces(FILE* stream) {
    ZSLList pieces;
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t n;
    while ((n = getline(&line, &capacity, stream)) > 0) {
        for (size_t at = 0; at < static_cast<size_t>(n); at += pieceLength)
            pieces->add(ZSLString(std::string(line + at, std::min(pieceLength, n - at))));
    }
    if (ferror(stream)) logMessage(3, component, 26, "parseFile (): %s", strerror(errno));
    free(line);
    return pieces;
}

mode_t currentUmask() {
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// The file a chain of symbolic links ends at, even when it does not exist
// yet; the name itself when it is no link.
std::string linkTarget(std::string name) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
        std::string link(static_cast<size_t>(st.st_size) + 1, '\0');
        ssize_t n = readlink(name.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size()) return name;
        link.resize(static_cast<size_t>(n));
        size_t slash = name.rfind('/');
        name =
            link[0] == '/' || slash == std::string::npos ? link : name.substr(0, slash + 1) + link;
    }
    return name;
}

// A temporary file beside the target, removed unless it took the target's
// place.
struct TemporaryFile {
    std::string name;
    bool created = false;
    explicit TemporaryFile(const std::string& target) : name(target + ".XXXXXX") {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (created) unlink(name.c_str());
    }
};

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// Replaces the file by a complete new one or leaves it as it was.  A link
// is written through: the new file takes the place of the link's target.
// An existing file keeps its owner and mode.
bool replaceFile(const std::string& name, const std::string& text) {
    std::string target = linkTarget(name);
    struct stat old;
    bool existed = stat(target.c_str(), &old) == 0;
    TemporaryFile temporary(target);
    int fd = mkstemp(temporary.name.data());
    if (fd < 0) return false;
    temporary.created = true;
    File file(fdopen(fd, "w"), fclose);
    if (!file) {
        close(fd);
        return false;
    }
    bool ok = fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    if (existed) {
        ok = ok && fchmod(fd, old.st_mode & 07777) == 0;
        if (fchown(fd, old.st_uid, old.st_gid) != 0 && geteuid() == 0) ok = false;
    } else {
        ok = ok && fchmod(fd, 0664 & ~currentUmask()) == 0;
    }
    ok = ok && fflush(file.get()) == 0 && fsync(fd) == 0;
    ok = fclose(file.release()) == 0 && ok;
    if (!ok || rename(temporary.name.c_str(), target.c_str()) != 0) return false;
    temporary.created = false;
    return true;
}
} // namespace

ZSLList AnyAgent::readFile() {
    logMessage(0, component, 29, "readFile (%s)", source.c_str());
    time_t newTime = 0;
    Stream stream(nullptr, StreamCloser{sourceIsCommand});
    if (sourceIsCommand) {
        stream.reset(popen(source.c_str(), "r"));
        if (!stream) {
            logMessage(3, component, 30, "Can't run '%s':%s", source.c_str(), strerror(errno));
            return ZSLList(ZSLNull());
        }
    } else {
        struct stat st;
        if (stat(source.c_str(), &st) != 0) {
            int error = errno;
            logMessage(2, component, 31, "Can't stat (%s):%s", source.c_str(), strerror(error));
            return error == ENOENT ? ZSLList() : ZSLList(ZSLNull());
        }
        if (st.st_mtime == sourceTime) return lines;
        stream.reset(fopen(source.c_str(), "r"));
        if (!stream) {
            int error = errno;
            logMessage(2, component, 32, "Can't open %s:%s", source.c_str(), strerror(error));
            return error == EACCES ? ZSLList() : ZSLList(ZSLNull());
        }
        newTime = st.st_mtime;
    }
    ZSLList pieces = readPieces(stream.get());
    stream.reset();
    sourceTime = newTime;
    lines = pieces;
    return pieces;
}

ZSLValue AnyAgent::validateCache(const ZSLList& newLines) {
    if (anyAgentTracing())
        logMessage(0, component, 27, "validateCache (%s)",
                   newLines.isNull() ? "<nil>" : newLines.toString().c_str());
    if (newLines.isNull()) {
        if (!stale) return data;
        lines = readFile();
    } else {
        lines = newLines;
    }
    if (lines.isNull()) {
        logMessage(0, component, 28, "validateCache oops alldata failed");
        return ZSLValue(ZSLNull());
    }
    stale = true;
    linePos = -1;
    ZSLValue result = parseSource();
    if (!result.isNull()) {
        data = result;
        stale = false;
    }
    return result;
}

ZSLValue AnyAgent::writeSource(const ZSLPath& path, const ZSLValue& value) {
    ZSLValue element = findSyntax(syntax, path);
    if (element.isNull()) {
        logMessage(3, component, 20, "No syntax for path %s", path.toString().c_str());
        return ZSLVoid();
    }
    std::string text = unparseData(element, value);
    if (text.empty()) {
        logMessage(3, component, 21, "Wrong value for path %s", path.toString().c_str());
        return ZSLVoid();
    }
    if (anyAgentTracing()) {
        logMessage(0, component, 22, "Write[%s]", text.c_str());
        logMessage(0, component, 23, " to %s", source.c_str());
    }
    // One element's text as the whole file would drop the rest of it.
    if (!path->isRoot()) {
        logMessage(3, component, 36, "Write of %s: only the root path can be written to the file",
                   path.toString().c_str());
        return ZSLVoid();
    }
    if (unreadLine >= 0) {
        const ZSLValue& line = lines->at(unreadLine);
        std::string shown =
            line->isString() ? static_cast<ZSLStringRep*>(line.rep())->value() : line.toString();
        shown = shown.substr(0, std::min(shown.find_first_of(std::string("\n\0", 2)), size_t{80}));
        logMessage(2, component, 37, "Write of %s refused: line %d was not read: %s",
                   source.c_str(), unreadLine + 1, shown.c_str());
        return ZSLVoid();
    }
    if (!replaceFile(source, text + "\n")) {
        logMessage(3, component, 24, "Cant open path %s", source.c_str());
        return ZSLVoid();
    }
    // The next Read parses what was written, not the data from before.
    stale = true;
    unreadLine = -1;
    sourceTime = 0;
    return ZSLInteger(int64_t{0});
}
