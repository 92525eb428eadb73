// Starts a command and reports the time until it maps its first top-level
// window (no window manager runs, so top-level windows are children of the
// root window); the command is then ended.  Runs it N times.
// usage: mapwait N command [args...]
#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        fputs("usage: mapwait N command [args...]\n", stderr);
        return 2;
    }
    int runs = atoi(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        XSync(display, True);
        auto start = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            execvp(argv[2], argv + 2);
            _exit(127);
        }
        XEvent e;
        for (;;) {
            XNextEvent(display, &e);
            if (e.type == MapNotify) break;
        }
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    printf("%s: mean %.1f ms, median %.1f ms, min %.1f ms over %d runs\n", argv[2],
           sum / times.size(), times[times.size() / 2], times.front(), runs);
    XCloseDisplay(display);
    return 0;
}
