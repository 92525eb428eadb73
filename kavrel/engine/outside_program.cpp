// Starting the MPEG tools: PATH first, then the project's library
// directory; stdin from /dev/null so that a terminal stays the front end's.
#include "outside_program.h"

#include "engine_internal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef KAVREL_LIBDIR
#define KAVREL_LIBDIR "/usr/local/lib/kavrel"
#endif

extern char** environ;

namespace {

// The programs running now, for the process's end: a hand-off runs at most
// three at once.
std::atomic<pid_t> running[4];
// Set once the process's end has stopped the programs: one that starts
// after that (the worker may be starting it just then) is stopped at once,
// or the worker would wait on it while the end waits on the worker.
std::atomic<bool> stopping{false};

void note_running(pid_t pid) {
    for (auto& r : running) {
        pid_t none = 0;
        if (r.compare_exchange_strong(none, pid)) break;
    }
    if (stopping.load()) kill(pid, SIGTERM);
}

void note_ended(pid_t pid) {
    for (auto& r : running) {
        pid_t was = pid;
        r.compare_exchange_strong(was, 0);
    }
}

bool runnable(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string outside_program_path(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "";
    std::size_t at = 0;
    while (at <= list.size()) {
        std::size_t colon = list.find(':', at);
        if (colon == std::string::npos) colon = list.size();
        std::string dir = list.substr(at, colon - at);
        if (!dir.empty() && runnable(dir + "/" + name)) return dir + "/" + name;
        at = colon + 1;
    }
    return std::string(KAVREL_LIBDIR) + "/" + name;
}

outside_program::~outside_program() {
    stop();
}

int outside_program::start(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return errno;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // The programs start with default handling of the signals the engine
    // sets for itself.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t dfl;
    sigemptyset(&dfl);
    sigaddset(&dfl, SIGCHLD);
    sigaddset(&dfl, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &dfl);
    // The worker blocks the terminate signals; the programs must not
    // inherit that, or stopping them would do nothing.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::string path = outside_program_path(argv[0]);
    int rc = posix_spawn(&pid_, path.c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(fds[1]);
    if (rc != 0) {
        pid_ = -1;
        close(fds[0]);
        return rc;
    }
    note_running(pid_);
    out_ = fdopen(fds[0], "r");
    if (out_ == nullptr) {
        int err = errno;
        close(fds[0]);
        stop();
        return err;
    }
    return 0;
}

void outside_program_stop_all() {
    stopping.store(true);
    for (auto& r : running) {
        pid_t pid = r.load();
        if (pid > 0) kill(pid, SIGTERM);
    }
}

// The end of the output may be the process's end stopping the program: the
// worker then leaves its run here instead of reporting a failed program.
int outside_program::get() {
    int c = out_ ? std::getc(out_) : EOF;
    if (c == EOF) libgrab_check_pending();
    return c;
}

bool outside_program::wait() {
    if (out_) std::fclose(out_);
    out_ = nullptr;
    if (pid_ <= 0) return false;
    int status = 0;
    pid_t got;
    while ((got = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    note_ended(pid_);
    pid_ = -1;
    return got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void outside_program::stop() {
    if (pid_ > 0) kill(pid_, SIGTERM);
    wait();
}
