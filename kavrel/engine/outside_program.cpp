// Starting the MPEG tools: PATH first, then the project's library
// directory; stdin from /dev/null so that a terminal stays the front end's.
#include "outside_program.h"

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
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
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
    out_ = fdopen(fds[0], "r");
    if (out_ == nullptr) {
        int err = errno;
        close(fds[0]);
        stop();
        return err;
    }
    return 0;
}

int outside_program::get() {
    return out_ ? std::getc(out_) : EOF;
}

bool outside_program::wait() {
    if (out_) std::fclose(out_);
    out_ = nullptr;
    if (pid_ <= 0) return false;
    int status = 0;
    pid_t got;
    while ((got = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void outside_program::stop() {
    if (pid_ > 0) kill(pid_, SIGTERM);
    wait();
}
