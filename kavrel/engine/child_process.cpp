// fork and exec with a parent-death signal; between the two the child
// calls only what is safe after a fork of a threaded process.
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

void put_descriptor(int from, int to) {
    if (from == child_inherit) return;
    if (from == child_dev_null) {
        int fd = open("/dev/null", to == 0 ? O_RDONLY : O_WRONLY);
        if (fd < 0) return;
        if (fd != to) {
            dup2(fd, to);
            close(fd);
        }
        return;
    }
    if (from == to) {
        fcntl(to, F_SETFD, 0);
        return;
    }
    dup2(from, to);
}

[[noreturn]] void run_child(pid_t parent, const char* path, char* const* args,
                            const child_setup& setup, int report) {
    if (setup.parent_death_signal != 0) {
        prctl(PR_SET_PDEATHSIG, setup.parent_death_signal);
        // The parent may have ended before the line above.
        if (getppid() != parent) _exit(127);
    }
    put_descriptor(setup.in, 0);
    put_descriptor(setup.out, 1);
    put_descriptor(setup.err, 2);
    // The signals the engine and the tools set for themselves start with
    // their default handling, and none stays blocked.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGCHLD, &dfl, nullptr);
    sigaction(SIGPIPE, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(path, args, environ);
    int err = errno;
    [[maybe_unused]] ssize_t w = write(report, &err, sizeof err);
    _exit(127);
}

} // namespace

bool runnable_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string find_in_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "";
    std::size_t at = 0;
    while (at <= list.size()) {
        std::size_t colon = list.find(':', at);
        if (colon == std::string::npos) colon = list.size();
        std::string dir = list.substr(at, colon - at);
        if (!dir.empty() && runnable_file(dir + "/" + name)) return dir + "/" + name;
        at = colon + 1;
    }
    return "";
}

int spawn_child(pid_t& pid, const std::string& path, const std::vector<std::string>& argv,
                const child_setup& setup) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The child's exec failure comes back through a pipe that the exec
    // itself closes.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    pid_t parent = getpid();
    pid = fork();
    if (pid < 0) {
        int err = errno;
        close(report[0]);
        close(report[1]);
        return err;
    }
    if (pid == 0) run_child(parent, path.c_str(), args.data(), setup, report[1]);
    close(report[1]);
    int err = 0;
    ssize_t n;
    while ((n = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n != ssize_t(sizeof err)) return 0;
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    return err != 0 ? err : ENOEXEC;
}
