// Prints the milliseconds each showing of a named window lasts, from its
// map to its unmap, for COUNT showings; the window must exist already (a
// dialog shown once before).  usage: tarvo_window_timer NAME COUNT
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

Window find(Display* d, Window w, const char* name) {
    char* n = nullptr;
    if (XFetchName(d, w, &n) && n) {
        bool match = std::strcmp(n, name) == 0;
        XFree(n);
        if (match) return w;
    }
    Window root, parent, *kids = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &kids, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = find(d, kids[i], name);
    if (kids) XFree(kids);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    Window w = 0;
    for (int i = 0; i < 1000 && !(w = find(d, DefaultRootWindow(d), argv[1])); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!w) return 1;
    XSelectInput(d, w, StructureNotifyMask);
    XSync(d, False);
    std::printf("ready\n");
    std::fflush(stdout);
    int count = std::atoi(argv[2]);
    std::chrono::steady_clock::time_point mapped;
    while (count > 0) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == MapNotify) mapped = std::chrono::steady_clock::now();
        if (ev.type == UnmapNotify) {
            std::chrono::duration<double, std::milli> ms =
                std::chrono::steady_clock::now() - mapped;
            std::printf("%.1f\n", ms.count());
            std::fflush(stdout);
            --count;
        }
    }
    return 0;
}
