// The registry of child process groups and the handler that ends them.
// The handler runs on a signal: it uses only async-signal-safe calls and a
// fixed table of atomic slots.
#include "ChildProcesses.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

#include "Z2Log.h"

namespace {
constexpr int slotCount = 256;
std::atomic<pid_t> slots[slotCount];
std::atomic<pid_t> owner{0};

const int endingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// How long a child may take to end on SIGTERM before it is killed.
constexpr double graceSeconds = 3;

double now() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Reaps the child when it has ended; true while anything of its group
// lives.  Only the group is signalled: its number cannot be given to
// another process while one of its members exists, a reaped child's can.
bool groupLives(pid_t pid) {
    while (waitpid(pid, nullptr, WNOHANG) < 0 && errno == EINTR) {
    }
    return kill(-pid, 0) == 0;
}

void signalAll(int sig) {
    for (std::atomic<pid_t>& s : slots) {
        pid_t pid = s.load();
        if (pid > 0) kill(-pid, sig);
    }
}

bool anyLives() {
    bool lives = false;
    for (std::atomic<pid_t>& s : slots) {
        pid_t pid = s.load();
        if (pid > 0 && groupLives(pid)) lives = true;
    }
    return lives;
}

void endAll() {
    signalAll(SIGTERM);
    double deadline = now() + graceSeconds;
    struct timespec pause = {0, 20 * 1000 * 1000};
    while (anyLives() && now() < deadline)
        nanosleep(&pause, nullptr);
    signalAll(SIGKILL);
    for (std::atomic<pid_t>& s : slots) {
        pid_t pid = s.exchange(0);
        if (pid <= 0) continue;
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

void endOnSignal(int sig) {
    // A child between fork and exec still has this handler.
    if (getpid() == owner.load()) endAll();
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

// In the child: `from` becomes descriptor `to` (open across exec).
void installDescriptor(int from, int to) {
    if (from == childKeeps) return;
    if (from == childNull) {
        int null = open("/dev/null", O_RDWR);
        if (null < 0) return;
        if (null != to) {
            dup2(null, to);
            close(null);
        }
        return;
    }
    dup2(from, to);
}

// A copy above the standard descriptors, closed by exec.
int aside(int fd) {
    return fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 3) : fd;
}

// The name part of a "NAME=VALUE" entry, with its "=".
std::string_view nameOf(std::string_view entry) {
    size_t eq = entry.find('=');
    return eq == std::string_view::npos ? entry : entry.substr(0, eq + 1);
}

// The environment a child gets: z2brasko's own with `changes` put in.  Made
// before fork, so that the child only calls what is safe there.
std::vector<char*> childEnvironment(const std::vector<std::string>& changes) {
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& c : changes)
            replaced = replaced || nameOf(*e) == nameOf(c);
        if (!replaced) env.push_back(*e);
    }
    for (const std::string& c : changes)
        env.push_back(const_cast<char*>(c.c_str()));
    env.push_back(nullptr);
    return env;
}

[[noreturn]] void execProgram(char* const argv[], const ChildProgram& program, char* const env[]) {
    const char* path = program.path ? program.path : argv[0];
    logMessage(0, "libz2", 666, "Going to execute %s", path);
    if (program.path) {
        execve(program.path, argv, env);
        logMessage(3, "libz2", 2, "Cannot execute external program %s", program.path);
    } else {
        execvpe(argv[0], argv, env);
        logMessage(3, "libz2", 667, "Cannot execute external program %s: %s", argv[0],
                   strerror(errno));
    }
    _exit(5);
}
} // namespace

pid_t startChild(char* const argv[], const ChildDescriptors& fds, const ChildProgram& program) {
    std::vector<char*> env = childEnvironment(program.environment);
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        logMessage(3, "libz2", 668, "Cannot fork: %s", strerror(errno));
        return -1;
    }
    if (pid == 0) {
        becomeGroupLeader();
        // z2brasko ignores SIGPIPE (a peer that goes is an error it reads);
        // a program it starts gets the usual default.
        signal(SIGPIPE, SIG_DFL);
        // Output may go where input came from; take every source first.
        int in = aside(fds.in), out = aside(fds.out), err = aside(fds.err);
        installDescriptor(in, 0);
        installDescriptor(out, 1);
        installDescriptor(err, 2);
        execProgram(argv, program, env.data());
    }
    registerChild(pid);
    return pid;
}

int waitChild(pid_t pid) {
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    forgetChild(pid);
    return r == pid ? status : -1;
}

int runChild(char* const argv[], const ChildDescriptors& fds) {
    pid_t pid = startChild(argv, fds);
    return pid < 0 ? -1 : waitChild(pid);
}

void becomeGroupLeader() {
    setpgid(0, 0);
}

void registerChild(pid_t pid) {
    if (pid <= 0) return;
    setpgid(pid, pid);
    for (std::atomic<pid_t>& s : slots) {
        pid_t empty = 0;
        if (s.compare_exchange_strong(empty, pid)) return;
    }
}

void forgetChild(pid_t pid) {
    if (pid <= 0) return;
    for (std::atomic<pid_t>& s : slots) {
        pid_t expected = pid;
        if (s.compare_exchange_strong(expected, 0)) return;
    }
}

void endChildrenOnSignals() {
    owner.store(getpid());
    for (int sig : endingSignals) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = endOnSignal;
        sigfillset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
}

void endChildren() {
    if (getpid() == owner.load()) endAll();
}
