// InterCmd: the partitioner's conversation over a pipe and two capture files.
#include "InterCmd.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcesses.h"
#include "Z2WriteAll.h"

void interSleep(long microseconds) {
    timeval tv{microseconds / 1000000, microseconds % 1000000};
    select(0, nullptr, nullptr, nullptr, &tv);
}

InterCmd::InterCmd(const std::vector<std::string>& argv) {
    start(argv);
}

InterCmd::~InterCmd() {
    if (pipe_ >= 0) close(pipe_);
    pipe_ = -1;
    reap(10);
}

void InterCmd::start(const std::vector<std::string>& argv) {
    clearOutput();
    if (!captureReady() || argv.empty()) return;
    // A socket pair rather than a pipe: a command written after the program
    // ended is then an error to see, not a SIGPIPE for the whole process.
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    std::vector<char*> args;
    for (const std::string& word : argv)
        args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    pid_t pid = startChild(args.data(),
                           {fds[0], captureWriteFd(stdoutStream), captureWriteFd(stderrStream)});
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    close(fds[0]);
    closeCaptureWriteFds();
    pid_ = pid;
    pipe_ = fds[1];
    openOutput();
}

bool InterCmd::programEnded() {
    if (pid_ <= 0 || ended_) return true;
    int status;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        ended_ = true;
        forgetChild(pid_);
    }
    return ended_;
}

// Gives the program its time to end after its input closed, then ends it.
void InterCmd::reap(int seconds) {
    if (pid_ <= 0 || ended_) return;
    for (int waited = 0; waited < seconds * 100; ++waited) {
        if (programEnded()) return;
        interSleep(10000);
    }
    kill(pid_, SIGKILL);
    waitChild(pid_);
    ended_ = true;
}

bool InterCmd::send(const std::string& text, const std::string& pattern, int seconds) {
    if (pipe_ < 0) return false;
    clearOutput();
    std::string line = text + "\n";
    // A failure means the program has ended: the command is lost.
    if (!write_all(pipe_, line.data(), line.size(), MSG_NOSIGNAL)) return false;
    if (pattern.empty()) return true;
    return waitFor(pattern, seconds);
}

bool InterCmd::waitFor(const std::string& pattern, int seconds) {
    long budget = seconds * 1000000L;
    std::string wanted = pattern;
    std::vector<std::string> failures;
    std::size_t bar = pattern.find('|');
    if (bar != std::string::npos) {
        wanted = pattern.substr(0, bar);
        for (std::size_t from = bar + 1;; from = bar + 1) {
            bar = pattern.find('|', from);
            failures.push_back(pattern.substr(from, bar - from));
            if (bar == std::string::npos) break;
        }
    }
    clearLines(stdoutStream);
    deciding_ = -1;
    unsigned looked = 0;
    int result = 0; // 1 found, -1 failure text
    interSleep(10000);
    for (;;) {
        bool ended = programEnded();
        readStream(stdoutStream);
        // A line is judged once, when it is first read whole or in part.
        for (; looked < outputLineCount() && result == 0; ++looked) {
            const std::string& line = *outputLine(looked);
            if (line.find(wanted) != std::string::npos) result = 1;
            for (const std::string& failure : failures)
                if (result == 0 && !failure.empty() && line.find(failure) != std::string::npos)
                    result = -1;
            if (result != 0) deciding_ = static_cast<int>(looked);
        }
        if (result != 0 || ended || budget <= 0) break;
        interSleep(50000);
        budget -= 50000;
    }
    clearLines(stderrStream);
    readStream(stderrStream);
    return result == 1;
}

bool InterCmd::seenAfterDeciding(const std::string& text) const {
    if (deciding_ < 0) return false;
    for (unsigned i = static_cast<unsigned>(deciding_) + 1; i < outputLineCount(); ++i)
        if (outputLine(i)->find(text) != std::string::npos) return true;
    return false;
}
