// The transfer children: one forked process per file moves the data between
// the passive data connection and the local file and reports to the parent
// through a pipe, one 32-bit word per block and a final status word.
#include "ftp_engine.h"
#include "write_all.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

pid_t g_lastChild = 0;

bool WriteWord(int pipeFd, std::int32_t word) {
    return write(pipeFd, &word, sizeof word) == sizeof word;
}

// The pipe is closed before the exit: tearing down the copy of the window's
// address space takes longer than the transfer of a small file, and the
// parent waits for the end of the pipe before it starts the next one.
[[noreturn]] void Exit(int pipeFd, int status) {
    close(pipeFd);
    _exit(status);
}

[[noreturn]] void Finish(int pipeFd, std::int32_t word, int status) {
    WriteWord(pipeFd, word);
    Exit(pipeFd, status);
}

[[noreturn]] void FinishLocalError(int pipeFd, int err) {
    std::int32_t words[2] = {kWordLocalError, err};
    // One write, so the parent never sees the first word without the second.
    if (write(pipeFd, words, sizeof words) != sizeof words) Exit(pipeFd, 1);
    Exit(pipeFd, 1);
}

// A command of the transfer failed: a reply of class 4 or 5 is the server's
// refusal of this one file, anything else leaves the connection unusable.
bool Refused() {
    const FtpConnection* c = FtpCurrent();
    return c && !c->dead && (c->replyLine[0] == '4' || c->replyLine[0] == '5');
}

// A step before any data moved failed without a refusal.
[[noreturn]] void FinishNotStarted(int pipeFd) {
    const FtpConnection* c = FtpCurrent();
    Finish(pipeFd, c && c->dead ? kWordLost : kWordNotStarted, 1);
}

[[noreturn]] void FinishRefused(int pipeFd, int ds) {
    if (ds >= 0) close(ds);
    if (!Refused()) FinishNotStarted(pipeFd);
    const char* line = FtpCurrent()->replyLine;
    auto length = std::int32_t(std::strcspn(line, "\r\n"));
    // One write (far below PIPE_BUF), so the parent reads all of it or none.
    std::vector<char> message(2 * sizeof(std::int32_t) + std::size_t(length));
    std::int32_t head[2] = {kWordRefused, length};
    std::memcpy(message.data(), head, sizeof head);
    std::memcpy(message.data() + sizeof head, line, std::size_t(length));
    if (write(pipeFd, message.data(), message.size()) != ssize_t(message.size())) Exit(pipeFd, 1);
    Exit(pipeFd, 1);
}

void CloseData(int fd) {
    shutdown(fd, SHUT_RDWR);
    close(fd);
}

ssize_t ReadSome(int fd, char* p, std::size_t n) {
    for (;;) {
        ssize_t r = read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

// The transfer block, left uninitialised: a small file touches one page of
// it, where clearing all of it would fault in every page, once per file.
struct Block {
    std::unique_ptr<char[]> bytes{new char[kFtpTransferBlock]};
    char* data() { return bytes.get(); }
    std::size_t size() const { return kFtpTransferBlock; }
};

[[noreturn]] void RunDownload(int pipeFd, const std::string& localPath,
                              const std::string& remoteName, std::int64_t offset, bool resume,
                              char type) {
    int ds = FtpTypedPassive(type);
    if (ds < 0) FinishNotStarted(pipeFd);
    if (resume && !FtpCommand("rest " + std::to_string(offset), '3', nullptr)) {
        if (!Refused()) FinishRefused(pipeFd, ds);
        // Without REST the whole file comes again, over what is there.
        if (!WriteWord(pipeFd, kWordRestarted)) Exit(pipeFd, 1);
        resume = false;
    }
    if (!FtpCommand("retr " + remoteName, '1', nullptr)) FinishRefused(pipeFd, ds);
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (resume ? O_APPEND : O_TRUNC);
    int out = open(localPath.c_str(), flags, 0666);
    if (out < 0) {
        // The data has nowhere to go: end the transfer, but read its final
        // reply so the control connection stays in step.
        int err = errno;
        std::perror(localPath.c_str());
        CloseData(ds);
        FtpGetReply('2', nullptr);
        FinishLocalError(pipeFd, err);
    }
    Block block;
    int localError = 0;
    for (;;) {
        ssize_t n = ReadSome(ds, block.data(), block.size());
        if (n <= 0) break;
        if (!write_all(out, block.data(), std::size_t(n))) {
            localError = errno ? errno : EIO;
            std::perror(localPath.c_str());
            break;
        }
        if (!WriteWord(pipeFd, std::int32_t(n))) break;
    }
    if (close(out) < 0 && !localError) {
        localError = errno;
        std::perror(localPath.c_str());
    }
    CloseData(ds);
    bool good = FtpGetReply('2', nullptr);
    // Data that did not reach the disk is not a finished file.
    if (localError) FinishLocalError(pipeFd, localError);
    if (good) Finish(pipeFd, kWordDone, 0);
    Finish(pipeFd, kWordBadEnd, 2);
}

constexpr std::size_t kSendFilePiece = 4 * 1024 * 1024;

// sendfile has no MSG_NOSIGNAL: while it runs SIGPIPE is held, so that a
// server that closes the data connection makes it fail with EPIPE, and the
// child still reads the final reply; what was raised meanwhile is dropped.
class PipeSignalHeld {
  public:
    PipeSignalHeld() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
    }
    ~PipeSignalHeld() {
        timespec now{};
        while (sigtimedwait(&set_, nullptr, &now) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

  private:
    sigset_t set_{}, old_{};
};

// Copies the local file to the data connection, a word per block: in the
// kernel where it can (no copy through the child), else through a block.
// False when a read or a write failed.
bool SendFile(int pipeFd, int in, int ds, const std::string& localPath) {
    PipeSignalHeld held;
    // Large pieces keep the calls and the parent's wake-ups few on a fast
    // link; the send time-out makes a piece come back in part on a slow one,
    // so that the progress still moves a few times a second.
    timeval piece{0, 250000};
    setsockopt(ds, SOL_SOCKET, SO_SNDTIMEO, &piece, sizeof piece);
    for (;;) {
        ssize_t n = sendfile(ds, in, nullptr, kSendFilePiece);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0 && (errno == EINVAL || errno == ENOSYS)) break; // not a file sendfile reads
        if (n < 0) {
            std::perror("write");
            return false;
        }
        if (n == 0) return true;
        if (!WriteWord(pipeFd, std::int32_t(n))) return true;
    }
    timeval wait{0, 0};
    setsockopt(ds, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    Block block;
    for (;;) {
        ssize_t n = ReadSome(in, block.data(), block.size());
        if (n < 0) {
            std::perror(localPath.c_str());
            return false;
        }
        if (n == 0) return true;
        if (!write_all(ds, block.data(), std::size_t(n), MSG_NOSIGNAL)) {
            std::perror("write");
            return false;
        }
        if (!WriteWord(pipeFd, std::int32_t(n))) return true;
    }
}

[[noreturn]] void RunUpload(int pipeFd, const std::string& localPath, const std::string& remoteName,
                            char type) {
    if (localPath.empty()) {
        std::fputs("Must specify a file name to send\n", stderr);
        Finish(pipeFd, kWordNotStarted, 1);
    }
    int in = open(localPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        std::perror(localPath.c_str());
        Finish(pipeFd, kWordNotStarted, 1);
    }
    int ds = -1;
    if ((ds = FtpTypedPassive(type)) < 0) {
        close(in);
        FinishNotStarted(pipeFd);
    }
    if (!FtpCommand("stor " + remoteName, '1', nullptr)) {
        close(in);
        FinishRefused(pipeFd, ds);
    }
    bool failed = !SendFile(pipeFd, in, ds, localPath);
    close(in);
    if (shutdown(ds, SHUT_RDWR) < 0) std::perror("shutdown");
    if (close(ds) < 0) std::perror("close");
    bool good = FtpGetReply('2', nullptr);
    // A file that was sent only in part is never reported as done.
    if (good && !failed) Finish(pipeFd, kWordDone, 0);
    Finish(pipeFd, kWordBadEnd, 2);
}

// A child starts on the processor of its parent, which waits on the pipe at
// once and so leaves that processor to it. On a processor picked afresh a
// new process may wait behind others for longer than a small file takes to
// move; once started, both may run anywhere again.
bool PinToThisProcessor(cpu_set_t& allowed) {
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    int cpu = sched_getcpu();
    if (cpu < 0 || cpu >= CPU_SETSIZE) return false;
    cpu_set_t here;
    CPU_ZERO(&here);
    CPU_SET(cpu, &here);
    return sched_setaffinity(0, sizeof here, &here) == 0;
}

template <typename Body> int StartChild(Body body) {
    int p[2];
    if (pipe2(p, O_CLOEXEC) < 0) {
        std::perror("pipe");
        return -1;
    }
    // Output buffered so far must not be written twice.
    std::fflush(stdout);
    std::fflush(stderr);
    cpu_set_t allowed;
    bool pinned = PinToThisProcessor(allowed);
    pid_t pid = fork();
    if (pinned) sched_setaffinity(0, sizeof allowed, &allowed);
    if (pid < 0) {
        std::perror("fork");
        close(p[0]);
        close(p[1]);
        return -1;
    }
    if (pid == 0) {
        close(p[0]);
        // The window belongs to the parent.
        FtpSetWaitHook(nullptr, nullptr);
        // A parent that closes its end ends the child at its next word.
        struct sigaction sa {};
        sa.sa_handler = SIG_DFL;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGPIPE, &sa, nullptr);
        body(p[1]);
    }
    close(p[1]);
    g_lastChild = pid;
    return p[0];
}

} // namespace

int FtpRetrieve(const std::string& localPath, const std::string& remoteName, char type) {
    return StartChild([&](int fd) { RunDownload(fd, localPath, remoteName, 0, false, type); });
}

int FtpResume(const std::string& localPath, const std::string& remoteName, std::int64_t offset,
              char type) {
    return StartChild([&](int fd) { RunDownload(fd, localPath, remoteName, offset, true, type); });
}

int FtpStore(const std::string& localPath, const std::string& remoteName, char type) {
    return StartChild([&](int fd) { RunUpload(fd, localPath, remoteName, type); });
}

pid_t FtpLastChild() {
    return g_lastChild;
}

void FtpReapChildren() {
    pid_t pid;
    while ((pid = waitpid(-1, nullptr, WNOHANG)) > 0)
        if (pid == g_lastChild) g_lastChild = 0;
}

bool FtpStopTransfer(int pipeFd) {
    if (g_lastChild > 0) {
        kill(g_lastChild, SIGKILL);
        waitpid(g_lastChild, nullptr, 0);
        g_lastChild = 0;
    }
    if (pipeFd >= 0) close(pipeFd);
    return FtpAbort();
}
