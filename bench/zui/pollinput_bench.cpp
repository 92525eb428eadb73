// PollInput(false) round trips through the thread proxy to a live Qt
// front-end, beside the floor: a bare two-thread ping-pong over a pipe and a
// condition variable, the same mechanism without Qt and without values.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "ZGuiThread.h"

namespace {
// Compares two rates over the same number of rounds: floorRate bounces a code between two bare
// threads, and proxyRate makes PollInput calls through ZGuiThread. The main function runs them in
// turn five times and keeps the best of each, which reduces the effect of a disturbed run.
constexpr int rounds = 20000;

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double floorRate() {
    int fds[2];
    if (pipe(fds) != 0) return 0;
    std::mutex mutex;
    std::condition_variable cond;
    long answered = 0;
    std::thread server([&] {
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            poll(&p, 1, -1);
            int code;
            // A negative code or a short read ends the thread; other codes count as a request.
            if (read(fds[0], &code, sizeof code) != sizeof code || code < 0) break;
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++answered;
            }
            cond.notify_all();
        }
    });
    auto start = std::chrono::steady_clock::now();
    for (long i = 1; i <= rounds; ++i) {
        // The lock is held from before the write until the wait releases it, so the server cannot
        // count the answer and notify before this thread is waiting. The test on answered also
        // sends a spurious wakeup back to sleep.
        std::unique_lock<std::mutex> lock(mutex);
        int code = 13;
        if (write(fds[1], &code, sizeof code) != sizeof code) abort();
        cond.wait(lock, [&] { return answered >= i; });
    }
    double rate = rounds / seconds(start);
    // The server must get the end code and be joined before the pipe is closed, as it blocks in
    // poll without a timeout.
    int end = -1;
    if (write(fds[1], &end, sizeof end) != sizeof end) abort();
    server.join();
    close(fds[0]);
    close(fds[1]);
    return rate;
}

double proxyRate() {
    ZGuiThread proxy(0, nullptr);
    ZSLTerm widget("Dialog", true);
    proxy.Dialog(widget, ZSLPath(ZSLNull()));
    proxy.ShowDialog(ZSLTerm(ZSLNull()));
    ZSLBoolean no(false);
    // The clock starts after the calls that create and show the dialog, and the rate is taken
    // before shutdown.
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        proxy.PollInput(ZSLTerm(ZSLNull()), no);
    double rate = rounds / seconds(start);
    proxy.shutdown();
    return rate;
}
} // namespace

int main() {
    double best = 0, bestFloor = 0;
    for (int run = 0; run < 5; ++run) {
        double f = floorRate(), p = proxyRate();
        if (f > bestFloor) bestFloor = f;
        if (p > best) best = p;
    }
    printf("floor (pipe + condition variable): %.0f round trips/s\n", bestFloor);
    printf("PollInput(false) through the proxy: %.0f round trips/s (%.2f of the floor)\n", best,
           best / bestFloor);
    return 0;
}
