// X client stand-ins for the desktop-utility tests.
//   xstub client NAME delete|nodelete OUTFILE [nested]
//       a mapped top-level window carrying WM_STATE (as a window manager
//       would set it), with or without WM_DELETE_WINDOW; prints its window id
//       ("%#x") to OUTFILE.id and appends "NAME deleted" to OUTFILE when asked
//       to close.  "nested": the client window sits inside a plain parent.
//   xstub tree N     N such windows (one connection), until killed
//   xstub delete WINDOW   send WINDOW the WM_DELETE_WINDOW request
//   xstub waitmap NAME PROGRAM ARGS...   runs PROGRAM until it maps a
//       top-level window named NAME, then ends it (for timing start-ups)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

Window makeClient(Display* dpy, Window parent, const char* name, bool withDelete) {
    Window w =
        XCreateSimpleWindow(dpy, parent, 10, 10, 60, 40, 1, BlackPixel(dpy, 0), WhitePixel(dpy, 0));
    XStoreName(dpy, w, name);
    Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    long state[2] = {NormalState, None};
    XChangeProperty(dpy, w, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(state), 2);
    if (withDelete) {
        Atom del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(dpy, w, &del, 1);
    }
    XMapWindow(dpy, w);
    return w;
}

} // namespace

int main(int argc, char** argv) {
    alarm(120); // never outlive a broken test
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy || argc < 2) return 2;
    Window root = DefaultRootWindow(dpy);
    Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    Atom del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);

    if (!std::strcmp(argv[1], "delete") && argc == 3) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = std::strtoul(argv[2], nullptr, 0);
        ev.xclient.message_type = protocols;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(del);
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, ev.xclient.window, False, NoEventMask, &ev);
        XSync(dpy, False);
        return 0;
    }
    if (!std::strcmp(argv[1], "tree") && argc == 3) {
        int n = std::atoi(argv[2]);
        for (int i = 0; i < n; ++i)
            makeClient(dpy, root, "tree", i % 2 == 0);
        XSync(dpy, False);
        std::printf("ready\n");
        std::fflush(stdout);
        pause();
        return 0;
    }
    if (!std::strcmp(argv[1], "waitmap") && argc >= 4) {
        XSelectInput(dpy, root, SubstructureNotifyMask);
        XSync(dpy, False);
        pid_t pid = fork();
        if (pid == 0) {
            execvp(argv[3], argv + 3);
            _exit(127);
        }
        for (;;) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type != MapNotify) continue;
            char* name = nullptr;
            if (XFetchName(dpy, ev.xmap.window, &name) && name) {
                bool match = !std::strcmp(name, argv[2]);
                XFree(name);
                if (match) break;
            }
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return 0;
    }
    if (std::strcmp(argv[1], "client") || argc < 5) return 2;
    const char* name = argv[2];
    Window parent = root;
    if (argc > 5 && !std::strcmp(argv[5], "nested")) {
        parent = XCreateSimpleWindow(dpy, root, 100, 100, 120, 80, 0, 0, 0);
        XMapWindow(dpy, parent);
    }
    Window w = makeClient(dpy, parent, name, !std::strcmp(argv[3], "delete"));
    XSync(dpy, False);
    std::string idFile = std::string(argv[4]) + ".id";
    if (FILE* f = std::fopen(idFile.c_str(), "w")) {
        std::fprintf(f, "%#lx\n", w);
        std::fclose(f);
    }
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == ClientMessage && ev.xclient.message_type == protocols &&
            static_cast<Atom>(ev.xclient.data.l[0]) == del) {
            if (FILE* f = std::fopen(argv[4], "a")) {
                std::fprintf(f, "%s deleted\n", name);
                std::fclose(f);
            }
            return 0;
        }
    }
}
