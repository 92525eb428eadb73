// Starts a program and prints the milliseconds until a top-level window
// with the given name is mapped on the display (no window manager needed).
// usage: tarvo_map_timer NAME PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int rc = 1;
    for (;;) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type != MapNotify) continue;
        char* name = nullptr;
        if (XFetchName(d, ev.xmap.window, &name) && name) {
            bool match = std::strcmp(name, argv[1]) == 0;
            XFree(name);
            if (match) {
                auto ms = std::chrono::duration<double, std::milli>(
                    std::chrono::steady_clock::now() - start);
                std::printf("%.1f\n", ms.count());
                rc = 0;
                break;
            }
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return rc;
}
