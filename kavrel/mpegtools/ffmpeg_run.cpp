// ffmpeg as a child process with pipes on its standard input and output.
#include "ffmpeg_run.h"

#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs ffmpeg as a child, feeds its input, splits its output into lines and collects its exit
// status. start() opens the pipes, write() and read_line() use them, and finish() closes them and
// waits. The two variables here are shared with the signal handler and hold one child and one
// output name for the whole process. Callers arm the handler before start() and call
// ffmpeg_output_done() once finish() has succeeded.
volatile pid_t running_ffmpeg = -1;
const char* volatile partial_output = nullptr;

// An ending signal takes ffmpeg and the part it wrote along: left alone,
// ffmpeg took the closed pipe for the end of the input and finished the
// file after the caller had cleaned up.
void on_ending_signal(int signo) {
    pid_t pid = running_ffmpeg;
    if (pid > 0) {
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    // Removed only after the child is reaped, so ffmpeg can no longer be writing it.
    if (partial_output != nullptr) unlink(partial_output);
    _exit(128 + signo);
}

} // namespace

void ffmpeg_end_with_signals(const char* output) {
    // Only the pointer is kept, so the string must outlive the encoding.
    partial_output = output;
    struct sigaction sa {};
    sa.sa_handler = on_ending_signal;
    // Blocking the other signals keeps a second one from interrupting the cleanup.
    sigfillset(&sa.sa_mask);
    for (int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaction(signo, &sa, nullptr);
}

void ffmpeg_output_done() {
    partial_output = nullptr;
}

ffmpeg_run::~ffmpeg_run() {
    finish();
}

bool ffmpeg_run::start(const std::vector<std::string>& args, bool feed, bool report) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if (feed && pipe2(in, O_CLOEXEC) != 0) return false;
    if (report && pipe2(out, O_CLOEXEC) != 0) {
        if (feed) close(in[0]), close(in[1]);
        return false;
    }
    std::vector<std::string> argv = {"ffmpeg"};
    argv.insert(argv.end(), args.begin(), args.end());
    child_setup setup;
    setup.in = feed ? in[0] : child_dev_null;
    if (report) setup.out = out[1];
    // ffmpeg never outlives us, not even when we are killed.
    setup.parent_death_signal = SIGKILL;
    std::string path = find_in_path("ffmpeg");
    int rc = path.empty() ? ENOENT : spawn_child(pid_, path, argv, setup);
    running_ffmpeg = rc == 0 ? pid_ : -1;
    // The child's ends are closed here, or read_line() would never see the end of output.
    if (feed) close(in[0]);
    if (report) close(out[1]);
    in_ = feed ? in[1] : -1;
    out_ = report ? out[0] : -1;
    if (rc != 0) {
        std::fprintf(stderr, "cannot run ffmpeg: %s\n", std::strerror(rc));
        pid_ = -1;
        finish();
        return false;
    }
    return true;
}

// A pipe may take part of the bytes, so the loop sends the rest. Callers must ignore SIGPIPE to
// get false when ffmpeg is gone.
bool ffmpeg_run::write(const void* bytes, std::size_t count) {
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t n = ::write(in_, p, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        count -= std::size_t(n);
    }
    return true;
}

bool ffmpeg_run::read_line(std::string& line) {
    for (;;) {
        // One read may bring several lines; pending_ keeps the surplus for later calls.
        std::size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return true;
        }
        char buf[512];
        ssize_t n = read(out_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        pending_.append(buf, std::size_t(n));
    }
}

bool ffmpeg_run::finish() {
    // Closing the input first tells ffmpeg that it has ended; waiting before that could block
    // forever.
    if (in_ >= 0) close(in_);
    in_ = -1;
    if (out_ >= 0) close(out_);
    out_ = -1;
    if (pid_ < 0) return false;
    int status = 0;
    pid_t got;
    while ((got = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    running_ffmpeg = -1;
    pid_ = -1;
    return got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool parse_count(const char* text, long& value) {
    // strtol() would accept leading blanks and signs, so the first character must be a digit.
    if (text == nullptr || *text < '0' || *text > '9') return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && *end == '\0';
}
