// Holding SIGCHLD while the client waits for a child of its own (the long
// listing's ls, a decompressor): the child-exit handler, which collects
// every finished child, must not take that one first.  Blocked rather than
// set to the default, so that a viewer ending meanwhile is still collected
// once the signal is let through again.
#pragma once
#include <csignal>

namespace tarvo {

class HeldChildSignal {
  public:
    HeldChildSignal() {
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGCHLD);
        sigprocmask(SIG_BLOCK, &block, &saved_);
    }
    ~HeldChildSignal() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    HeldChildSignal(const HeldChildSignal&) = delete;
    HeldChildSignal& operator=(const HeldChildSignal&) = delete;
    // In a forked child before exec: the mask the program expects.
    void release_in_child() const { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

  private:
    sigset_t saved_;
};

} // namespace tarvo
