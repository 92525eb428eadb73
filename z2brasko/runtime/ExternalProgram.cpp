// ExternalDataSource, ExternalProgram and the target root.
#include "ExternalProgram.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ChildProcesses.h"
#include "Z2Log.h"

// Connects the program to other processes through stdio streams: ExternalDataSource moves the
// data, and ExternalProgram adds a child whose standard input and output are the far ends of two
// pipes. Each ExternalProgram constructor reduces its arguments to one null-terminated argument
// vector and hands it to start(), which makes the pipes, has startChild() run the program and
// opens the streams. When a start fails, pid_ stays -1 and the streams stay null, so reads and
// writes answer empty or false. ExternalProgram::close() collects the exit status, once. The
// functions at the end place paths under the target root.
ExternalDataSource::ExternalDataSource(FILE* readStream, FILE* writeStream)
    : readStream_(readStream), writeStream_(writeStream) {}

ExternalDataSource::~ExternalDataSource() {
    // getdelim allocated this buffer and grew it across readLine() calls, so it is released with
    // free.
    free(lineBuffer_);
    ExternalDataSource::close();
}

int ExternalDataSource::close() {
    // One FILE may serve both directions; it is then closed just once, below. The pointers are
    // cleared so that a second close, such as the destructor's, does nothing.
    if (readStream_ && readStream_ != writeStream_) fclose(readStream_);
    if (writeStream_) fclose(writeStream_);
    readStream_ = writeStream_ = nullptr;
    return 0;
}

bool ExternalDataSource::write(const void* data, size_t length) {
    if (!writeStream_) return false;
    // fwrite returns 0 for an empty item, which would look like a failure. True means that stdio
    // took the data; it may stay in the buffer until the next read, flush or close.
    if (length == 0) return true;
    return fwrite(data, length, 1, writeStream_) == 1;
}

bool ExternalDataSource::write(const std::string& text) {
    return write(text.data(), text.size());
}

size_t ExternalDataSource::read(void* buffer, size_t count) {
    if (!readStream_) return 0;
    // What was written must reach the child before we wait for its answer.
    if (writeStream_) fflush(writeStream_);
    // Blocks until `count` bytes have come or the stream ends, so a short result means end of file
    // or an error.
    return fread(buffer, 1, count, readStream_);
}

std::string ExternalDataSource::readLine() {
    if (!readStream_) return std::string();
    if (writeStream_) fflush(writeStream_);
    ssize_t n = getdelim(&lineBuffer_, &lineBufferSize_, '\n', readStream_);
    // A line keeps its "\n", so an empty line comes back as "\n" and an empty string means end,
    // error or no stream. A last line without a line end comes back as it is.
    if (n <= 0) return std::string();
    return std::string(lineBuffer_, static_cast<size_t>(n));
}

ExternalProgram::ExternalProgram(char* const argv[], int stderrMode)
    : ExternalDataSource(nullptr, nullptr) {
    start(argv, stderrMode);
}

ExternalProgram::ExternalProgram(const std::string& commandLine)
    : ExternalDataSource(nullptr, nullptr) {
    // The shell interprets the line, so quotes, pipes and redirections work in it. The copies
    // provide the writable char* that argv needs.
    std::string sh = "/bin/sh", c = "-c", line = commandLine;
    char* argv[] = {sh.data(), c.data(), line.data(), nullptr};
    start(argv, 0);
}

ExternalProgram::ExternalProgram(const std::string& program, char* const argv[])
    : ExternalDataSource(nullptr, nullptr) {
    std::string p = program;
    std::vector<char*> words{p.data()};
    // `argv` holds the arguments without the program name and may be null: "ls" with {"-l",
    // nullptr} runs {"ls", "-l"}.
    for (int i = 0; argv && argv[i]; ++i)
        words.push_back(argv[i]);
    words.push_back(nullptr);
    start(words.data(), 0);
}

ExternalProgram::ExternalProgram(const char* program, const char* firstWord, ...)
    : ExternalDataSource(nullptr, nullptr) {
    std::vector<std::string> words{program};
    va_list ap;
    va_start(ap, firstWord);
    // The caller must end the words with a null const char*, as nothing else marks their end. A
    // null firstWord means no arguments.
    for (const char* w = firstWord; w; w = va_arg(ap, const char*))
        words.emplace_back(w);
    va_end(ap);
    // Pointers are taken only once `words` is complete, since a growing vector moves its strings.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    start(argv.data(), 0);
}

// Without `program` the value must be a term, whose name is the program and whose elements are the
// arguments: `ls("-l") runs "ls" with "-l". With `program` the value only supplies arguments, from
// a list or a term. One argument that is no string keeps the whole program from starting.
ExternalProgram::ExternalProgram(const ZSLValue& value, const char* program)
    : ExternalDataSource(nullptr, nullptr) {
    std::vector<std::string> words;
    if (program) {
        words.emplace_back(program);
    } else if (!value.isNull() && value->isTerm()) {
        words.push_back(static_cast<ZSLTermRep*>(value.rep())->name());
    } else {
        logMessage(3, "libz2", 670, "Cannot start external program: %s", "no program named");
        return;
    }
    if (!value.isNull() && (value->isList() || value->isTerm())) {
        ZSLListRep* l = static_cast<ZSLListRep*>(value.rep());
        for (int i = 0; i < l->size(); ++i) {
            if (!l->at(i)->isString()) {
                logMessage(3, "libz2", 670, "Cannot start external program: %s",
                           "arguments must be strings");
                return;
            }
            words.push_back(static_cast<ZSLStringRep*>(l->at(i).rep())->value());
        }
    }
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    start(argv.data(), 0);
}

ExternalProgram::~ExternalProgram() = default;

void ExternalProgram::start(char* const argv[], int stderrMode) {
    int down[2], up[2];
    // Close-on-exec keeps these ends out of other children; a copy of the write end held there
    // would hide the end of input from this child. startChild() duplicates the ends it needs onto
    // 0, 1 and 2.
    if (pipe2(down, O_CLOEXEC) != 0) {
        logMessage(3, "libz2", 668, "Cannot fork: %s", strerror(errno));
        return;
    }
    if (pipe2(up, O_CLOEXEC) != 0) {
        // Saved because the close calls may change errno before it is logged.
        int e = errno;
        ::close(down[0]);
        ::close(down[1]);
        logMessage(3, "libz2", 668, "Cannot fork: %s", strerror(e));
        return;
    }
    ChildDescriptors fds;
    fds.in = down[0];
    fds.out = up[1];
    if (stderrMode == 1) fds.err = childNull;
    if (stderrMode == 2) fds.err = up[1];
    pid_t pid = startChild(argv, fds);
    if (pid < 0) {
        ::close(down[0]);
        ::close(down[1]);
        ::close(up[0]);
        ::close(up[1]);
        pid_ = -1;
        return;
    }
    // Set before the streams are opened, because close() on the failure path below needs it to
    // wait for the child. The child's pipe ends are closed here too: while this process held the
    // write end of `up`, reading would never reach the end.
    pid_ = pid;
    ::close(down[0]);
    ::close(up[1]);
    readStream_ = fdopen(up[0], "r");
    writeStream_ = fdopen(down[1], "w");
    if (!readStream_ || !writeStream_) {
        if (!readStream_) ::close(up[0]);
        if (!writeStream_) ::close(down[1]);
        logMessage(3, "libz2", 669, "Cannot create streams to external program %s", argv[0]);
        close();
    }
}

int ExternalProgram::close() {
    int result = 0;
    if (pid_ > 0) {
        // The pipes go first: a child that reads until its input ends would otherwise never
        // finish, and the wait below would hang.
        ExternalDataSource::close();
        int status = 0;
        pid_t r;
        for (;;) {
            r = waitpid(pid_, &status, 0);
            logMessage(0, "libz2", 666, "waitpid called");
            if (r < 0 && errno == EINTR) continue;
            break;
        }
        // Forgotten only after it is reaped, so that until then an ending signal still reaches the
        // child's group.
        if (r == pid_) forgetChild(pid_);
        // An exit status of 3 gives 3; death by SIGKILL (9) gives 137, as in a shell.
        if (r == pid_) result = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    pid_ = -1;
    return result;
}

bool ExternalProgram::kill() {
    if (pid_ <= 0) return true;
    ::kill(pid_, SIGKILL);
    // Reaps the killed child and resets pid_; its status is dropped.
    close();
    return true;
}

bool ExternalProgram::isRunning() {
    return pid_ > 0 && ::kill(pid_, 0) == 0;
}

std::string targetRoot() {
    const char* env = getenv("Z2_TARGET_ROOT");
    std::string root = env ? env : "/";
    logMessage(0, "libz2", 666, "Target root=%s", root.c_str());
    return root;
}

std::string targetRootPath(const std::string& path) {
    // Leading slashes are dropped so that exactly one joins the parts: "//etc/fstab" under "/mnt"
    // gives "/mnt/etc/fstab". A path that is empty or only slashes gives the root as it stands.
    size_t start = path.find_first_not_of('/');
    if (path.empty() || start == std::string::npos) return targetRoot();
    std::string root = targetRoot();
    if (root.empty() || root.back() != '/') root += '/';
    return root + path.substr(start);
}
