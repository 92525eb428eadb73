// Stand-in for the zeld editor server in tests: announces itself through the
// root-window property, records every request it receives and answers the
// waiting client when told to.
//   zeld_server_stub OUTFILE [--hold] [--stale]
//   --hold   answer ZELD_COZELD requests only after SIGUSR1
//   --stale  announce, then exit at once, leaving a stale root property
#include "Request.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/select.h>
#include <unistd.h>

namespace {
// Set by the signal handler and polled by the main loop, hence a type that a handler may write at
// any moment.
volatile sig_atomic_t released = 0;
void onUsr1(int) {
    released = 1;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    bool hold = false, stale = false;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--hold")) hold = true;
        if (!std::strcmp(argv[i], "--stale")) stale = true;
    }
    std::signal(SIGUSR1, onUsr1);
    alarm(60); // never outlive a broken test

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 3;
    Window root = DefaultRootWindow(dpy);
    Window self = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(dpy, self, PropertyChangeMask);
    char host[HOST_NAME_MAX + 1] = {0};
    gethostname(host, sizeof host - 1);
    // The name must be built as the client builds it, with the same cut at 54 characters, or the
    // client looks under another atom.
    Atom serverAtom = XInternAtom(
        dpy, polezeld::serverAtomName(std::string(host).substr(0, 54), std::getenv("USER")).c_str(),
        False);
    auto id = reinterpret_cast<unsigned char*>(&self);
    // The window gets its property before the root names it: a client that finds the root entry at
    // once must also find the mark on the window.
    XChangeProperty(dpy, self, serverAtom, XA_WINDOW, 32, PropModeReplace, id, 1);
    XChangeProperty(dpy, root, serverAtom, XA_WINDOW, 32, PropModeReplace, id, 1);
    XSync(dpy, False);
    // Closing the connection destroys the window, but the root property stays behind and names a
    // dead window.
    if (stale) return 0;

    // Index 0 has to stay ZELD_COZELD: only that request is answered, and the answer goes out
    // under atoms[0].
    const char* names[] = {"ZELD_COZELD", "ZELD_FZELD", "ZELD_POLEZELD"};
    Atom atoms[3];
    for (int i = 0; i < 3; ++i)
        atoms[i] = XInternAtom(dpy, names[i], False);
    // Printed once the announcement has reached the X server, and flushed because a piped stdout
    // would hold it back.
    std::printf("ready\n");
    std::fflush(stdout);

    Window waiting = None;
    int fd = ConnectionNumber(dpy);
    for (;;) {
        if (waiting != None && (!hold || released)) {
            const unsigned char done[] = "done";
            XChangeProperty(dpy, waiting, atoms[0], XA_STRING, 8, PropModeReplace, done, 4);
            XFlush(dpy);
            waiting = None;
            released = 0; // the next request waits for its own signal
        }
        // Xlib may already have read events into its own queue, where select cannot see them, so
        // the queue is asked first. The 50 ms limit lets the loop notice a released flag set just
        // before select.
        if (!XPending(dpy)) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            timeval tv{0, 50000};
            select(fd + 1, &set, nullptr, nullptr, &tv);
            continue;
        }
        XEvent ev;
        XNextEvent(dpy, &ev);
        // Reading a request below deletes its property, which raises an event as well; only new
        // values are requests.
        if (ev.type != PropertyNotify || ev.xproperty.state != PropertyNewValue) continue;
        int which = -1;
        for (int i = 0; i < 3; ++i)
            if (ev.xproperty.atom == atoms[i]) which = i;
        if (which < 0) continue;
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so up to 4 MiB are read.
        XGetWindowProperty(dpy, self, atoms[which], 0, 1 << 20, True, XA_STRING, &type, &format,
                           &items, &after, &data);
        std::string text(reinterpret_cast<char*>(data), items);
        if (data) XFree(data);
        FILE* out = std::fopen(argv[1], "a");
        if (!out) return 4;
        // Zero bytes are written as bars to keep a request on one line: an empty request from
        // window 7 ends in 7||.
        std::fprintf(out, "%s ", names[which]);
        for (char c : text)
            std::fputc(c ? c : '|', out);
        std::fputc('\n', out);
        std::fclose(out);
        // The first 12 characters are the client's window number, padded with blanks that strtoul
        // skips.
        if (which == 0) waiting = std::strtoul(text.substr(0, 12).c_str(), nullptr, 10);
    }
}
