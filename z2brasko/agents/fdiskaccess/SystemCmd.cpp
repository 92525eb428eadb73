// SystemCmd: capture files in a private directory and their line lists.
#include "SystemCmd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Z2Log.h"

namespace {

// Collects what a program writes to two files, one per stream, and serves it as lists of lines.
// The constructor creates both files and holds their write descriptors; a derived class calls
// openOutput for separate read descriptors, then readStream whenever new text may have come.
// readStream cuts the text at line feeds and addText builds the lines that the output methods
// serve. Clearing drops the lines but leaves the read position, so text already read does not come
// back.
const char* const component = "ag_fdisk";
// Keeps the names apart when one process makes several objects; the process id in the name does so
// between processes.
unsigned captureCounter = 0;

// Longest pending text a collection without a line feed may grow.
constexpr std::size_t pendingLimit = 31733;
constexpr std::size_t joinedLimit = 31999;

// Only a directory of our own that nobody else may enter keeps what the
// partitioner prints (and the names we open) out of other users' reach.
bool safeDirectory(const std::string& dir) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    // lstat judges a symbolic link as itself, so a link at this name fails S_ISDIR even when it
    // leads to a directory. An existing directory of mode 0755 is refused too, as 0755 & 077
    // leaves 055.
    if (lstat(dir.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

std::string SystemCmd::captureDirectory() {
    return "/tmp/Zarn2.tdir";
}

SystemCmd::SystemCmd() {
    makeTempNames();
}

SystemCmd::~SystemCmd() {
    closeCaptureWriteFds();
    for (int s = 0; s < 2; ++s) {
        if (readFd_[s] >= 0) close(readFd_[s]);
        // ready_ is set only once both files were created here, so an object that failed to start
        // unlinks nothing.
        if (ready_) unlink(fileName_[s].c_str());
    }
}

void SystemCmd::makeTempNames() {
    clearOutput();
    std::string dir = captureDirectory();
    std::string base =
        dir + "/stp" + std::to_string(getpid()) + "_" + std::to_string(captureCounter++) + "_";
    fileName_[stdoutStream] = base + "S";
    fileName_[stderrStream] = base + "E";
    if (!safeDirectory(dir)) {
        logMessage(4, component, 90, "Capture directory %s is not safe", dir.c_str());
        return;
    }
    for (int s = 0; s < 2; ++s) {
        writeFd_[s] =
            open(fileName_[s].c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (writeFd_[s] < 0) {
            logMessage(3, component, 91, "Cannot create %s: %s", fileName_[s].c_str(),
                       std::strerror(errno));
            // The first file was made a moment ago and has to go as well. When the first one fails
            // nothing is unlinked: with O_EXCL the name may belong to a file that was already
            // there.
            if (s == 1) unlink(fileName_[0].c_str());
            closeCaptureWriteFds();
            return;
        }
    }
    ready_ = true;
}

void SystemCmd::closeCaptureWriteFds() {
    for (int& fd : writeFd_) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

void SystemCmd::openOutput() {
    for (int s = 0; s < 2; ++s) {
        if (readFd_[s] >= 0) close(readFd_[s]);
        readFd_[s] = -1;
        if (ready_) readFd_[s] = open(fileName_[s].c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
}

void SystemCmd::addText(int s, const std::string& text, bool endsLine) {
    if (lines_[s].empty() || lineComplete_[s])
        lines_[s].push_back(text);
    else
        lines_[s].back() += text;
    lineComplete_[s] = endsLine;
    joinedValid_[s] = false;
}

void SystemCmd::readStream(int s) {
    if (readFd_[s] < 0) return;
    char chunk[255];
    for (;;) {
        ssize_t n = read(readFd_[s], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 means only that nothing more has been written yet; the next call goes on
        // from the same position.
        if (n <= 0) break;
        bool hasLineFeed = std::memchr(chunk, '\n', static_cast<std::size_t>(n)) != nullptr;
        // A line that never ends gives way before memory does.
        if (hasLineFeed || pending_[s].size() + static_cast<std::size_t>(n) <= pendingLimit)
            pending_[s].append(chunk, static_cast<std::size_t>(n));
        std::size_t lf;
        // With "ab\ncd" read now and "ef\n" by the next call, the lines become "ab" and "cd", then
        // "ab" and "cdef".
        while ((lf = pending_[s].find('\n')) != std::string::npos) {
            addText(s, pending_[s].substr(0, lf), true);
            pending_[s].erase(0, lf + 1);
        }
    }
    if (!pending_[s].empty()) {
        addText(s, pending_[s], false);
        pending_[s].clear();
    }
}

void SystemCmd::clearLines(int s) {
    lines_[s].clear();
    selection_[s].clear();
    lineComplete_[s] = true;
    joinedValid_[s] = false;
}

void SystemCmd::clearOutput() {
    clearLines(stdoutStream);
    clearLines(stderrStream);
}

unsigned SystemCmd::outputLineCount(int s, bool selected) const {
    return static_cast<unsigned>(selected ? selection_[s].size() : lines_[s].size());
}

const std::string* SystemCmd::outputLine(unsigned n, bool selected, int s) const {
    // The selection holds indices, not copies. They stay valid because lines are only appended
    // until clearLines empties both lists.
    if (selected) return n < selection_[s].size() ? &lines_[s][selection_[s][n]] : nullptr;
    return n < lines_[s].size() ? &lines_[s][n] : nullptr;
}

const std::string& SystemCmd::outputText(int s) {
    if (joinedValid_[s]) return joined_[s];
    joined_[s].clear();
    for (const std::string& line : lines_[s]) {
        // Stops at the first line that does not fit, so the text is an unbroken run of whole lines
        // from the start.
        if (joined_[s].size() + line.size() > joinedLimit) break;
        joined_[s] += line;
        joined_[s] += '\n';
    }
    joinedValid_[s] = true;
    return joined_[s];
}

unsigned SystemCmd::selectLines(const std::string& pattern, bool invert, int s) {
    selection_[s].clear();
    // A lone "^" leaves an empty text, which matches every line, as an empty pattern does.
    bool anchored = !pattern.empty() && pattern[0] == '^';
    std::string text = anchored ? pattern.substr(1) : pattern;
    for (unsigned i = 0; i < lines_[s].size(); ++i) {
        const std::string& line = lines_[s][i];
        bool found = anchored ? line.compare(0, text.size(), text) == 0
                              : line.find(text) != std::string::npos;
        if (found != invert) selection_[s].push_back(i);
    }
    return static_cast<unsigned>(selection_[s].size());
}
