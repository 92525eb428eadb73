// Starting the MPEG tools: PATH first, then the build tree's copy beside
// the program, then the project's library directory; stdin from /dev/null
// so that a terminal stays the front end's.
#include "outside_program.h"

#include "child_process.h"
#include "engine_internal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef KAVREL_LIBDIR
#define KAVREL_LIBDIR "/usr/local/lib/kavrel"
#endif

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

// The build puts a "mpegtools" directory beside the programs, so that a
// run from the build tree finds the tools before they are installed.
std::string beside_program(const std::string& name) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    std::string dir(self, std::size_t(n));
    std::string path = dir.substr(0, dir.rfind('/') + 1) + "mpegtools/" + name;
    return runnable_file(path) ? path : "";
}

} // namespace

std::string outside_program_path(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    std::string found = find_in_path(name);
    if (found.empty()) found = beside_program(name);
    return found.empty() ? std::string(KAVREL_LIBDIR) + "/" + name : found;
}

outside_program::~outside_program() {
    stop();
}

int outside_program::start(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return errno;
    // The programs end with the engine, even one ended by SIGKILL: left
    // running they went on writing into the output's place.
    child_setup setup;
    setup.out = fds[1];
    setup.err = fds[1];
    setup.parent_death_signal = SIGTERM;
    int rc = spawn_child(pid_, outside_program_path(argv[0]), argv, setup);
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
