// polezeld (also cozeld, fzeld): hands files to a running zeld editor server
// through window properties, or starts zeld when none runs.
#include "Request.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace polezeld;

namespace {

int trappedError = 0;
XErrorHandler previousHandler = nullptr;

// Xlib's default handler ends the program on a protocol error, so a vanished window would kill the
// client instead of counting as no server. This one notes BadWindow for findServer and returns;
// other errors go to the handler it replaced.
int trapBadWindow(Display* dpy, XErrorEvent* ev) {
    if (ev->error_code != BadWindow && previousHandler) return previousHandler(dpy, ev);
    trappedError = ev->error_code;
    return 0;
}

// The root property may name a window of a server that died long ago: only
// a window that still carries the server property counts.
Window findServer(Display* dpy, Window root, Atom serverAtom) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, root, serverAtom, 0, 1, False, XA_WINDOW, &type, &format, &items,
                           &after, &data) != Success)
        return None;
    Window server = None;
    // Xlib hands back format 32 items as an array of long whatever its size, so a Window can be
    // read straight from the buffer.
    if (type == XA_WINDOW && format == 32 && items == 1 && data)
        server = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    if (server == None) return None;

    // Errors of earlier requests must arrive while the old handler is still in place, or they
    // would be taken for the probe's.
    XSync(dpy, False);
    trappedError = 0;
    previousHandler = XSetErrorHandler(trapBadWindow);
    // Both still hold the root lookup's results, and data points to freed memory: left so, a
    // failed probe could look successful or free the block twice.
    type = None;
    data = nullptr;
    XGetWindowProperty(dpy, server, serverAtom, 0, 1, False, XA_WINDOW, &type, &format, &items,
                       &after, &data);
    XSync(dpy, False);
    XSetErrorHandler(previousHandler);
    if (data) XFree(data);
    // A live window without the property, such as one that was given a dead server's number,
    // counts as no server too.
    if (trappedError || type == None) return None;
    return server;
}

// Flattens the groups into one list: {{/d/a, /d/b}, {/e}} becomes zeld -noserver /d/a /d/b /e.
std::vector<std::string> zeldArguments(const std::vector<Entry>& entries) {
    std::vector<std::string> args{"zeld", "-noserver"};
    for (const auto& entry : entries)
        for (const auto& path : entry)
            args.push_back(path);
    return args;
}

// The pointers lead into the strings of args, which must outlive the result and stay unchanged.
// The exec calls need the closing null pointer.
std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

[[noreturn]] void startFailed(const std::string& host, int err) {
    std::fprintf(stderr, "Zeld server on %s not running: unable to start zeld: %s\n", host.c_str(),
                 std::strerror(err));
    std::exit(1);
}

} // namespace

static int polezeldMain(int argc, char** argv) {
    Mode mode = modeFromProgramName(argc > 0 ? argv[0] : "polezeld");
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        if (!std::getenv("DISPLAY")) std::fputs("DISPLAY variable not set\n", stderr);
        return 1;
    }
    Window root = DefaultRootWindow(dpy);
    Window self = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
    // Selected before the request goes out, so that even an immediate answer on this window raises
    // an event.
    XSelectInput(dpy, self, PropertyChangeMask);

    // The atom carries at most 54 characters of the host name.  The name is
    // read whole and cut afterwards: a buffer of 54 would make a longer name
    // fail to read at all, and the atom would lose its host part.
    char hostBuf[HOST_NAME_MAX + 1] = {0};
    std::string host;
    if (gethostname(hostBuf, sizeof hostBuf - 1) == 0) host = std::string(hostBuf).substr(0, 54);
    Atom serverAtom = XInternAtom(dpy, serverAtomName(host, std::getenv("USER")).c_str(), False);
    Window server = findServer(dpy, root, serverAtom);

    char* cwd = getcwd(nullptr, 0);
    if (!cwd) {
        std::fputs(errno == ENOMEM ? "Out of memory\n" : "Current directory unreadable\n", stderr);
        return 1;
    }
    std::vector<Entry> entries = buildEntries(mode, args, cwd);
    std::free(cwd);

    if (server == None) {
        if (mode == Mode::Plain) {
            std::fprintf(stderr, "Zeld server on %s not running\n", host.c_str());
            return 1;
        }
        std::vector<std::string> zargs = zeldArguments(entries);
        // The editor takes over this process, so a caller waiting for cozeld waits for the editor
        // itself. execvp returns only on failure.
        if (mode == Mode::Cozeld) {
            XCloseDisplay(dpy);
            auto zargv = argvOf(zargs);
            execvp("zeld", zargv.data());
            startFailed(host, errno);
        }
        auto zargv = argvOf(zargs);
        pid_t pid;
        // The editor runs on as a child while this process ends at once. The call returns its
        // error number instead of setting errno, hence the err argument of startFailed.
        int err = posix_spawnp(&pid, "zeld", nullptr, nullptr, zargv.data(), environ);
        if (err) startFailed(host, err);
        XCloseDisplay(dpy);
        return 0;
    }

    std::string text = requestText(static_cast<long>(self), entries);
    Atom request = XInternAtom(dpy, requestPropertyName(mode), False);
    // The size is passed explicitly because the text holds zero bytes.
    XChangeProperty(dpy, server, request, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
    XFlush(dpy);
    if (mode == Mode::Cozeld) {
        // The server answers by changing the property of the same atom on this window, whose
        // number opens the request text; other events are passed over.
        for (;;) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == PropertyNotify && ev.xproperty.window == self &&
                ev.xproperty.atom == request)
                break;
        }
    }
    XCloseDisplay(dpy);
    return 0;
}

int main(int argc, char** argv) {
    try {
        return polezeldMain(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("Out of memory\n", stderr);
        return 1;
    }
}
