// The registry of child process groups and the handler that ends them.
// The handler runs on a signal: it uses only async-signal-safe calls and a
// fixed table of atomic slots.
#include "ChildProcesses.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int slotCount = 256;
std::atomic<pid_t> slots[slotCount];
std::atomic<pid_t> owner{0};

const int endingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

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

void endChildren(int sig) {
    // A child between fork and exec still has this handler.
    if (getpid() == owner.load()) {
        signalAll(SIGTERM);
        double deadline = now() + 5;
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
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}
} // namespace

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
        action.sa_handler = endChildren;
        sigfillset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
}
