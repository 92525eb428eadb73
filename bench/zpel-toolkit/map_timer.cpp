// Starts a program and prints the milliseconds until it maps its first real
// top-level window (not override-redirect, larger than 1x1), whatever the
// window's name; then ends the program.  No window manager needed.
// usage: zpel_map_timer PROGRAM [ARGS...]   (exit 1 after 20 s without one)
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int rc = 1;
    auto deadline = start + std::chrono::seconds(20);
    while (rc && std::chrono::steady_clock::now() < deadline) {
        if (!XPending(d)) {
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 100);
            continue;
        }
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type != MapNotify || ev.xmap.override_redirect) continue;
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, ev.xmap.window, &a) || a.width <= 1 || a.height <= 1) continue;
        auto ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
        std::printf("%.1f\n", ms.count());
        rc = 0;
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(d);
    return rc;
}
