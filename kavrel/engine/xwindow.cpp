// The window writers: a window of exactly the frame's size, its picture in
// an X shared-memory image where the server takes one, else an ordinary
// image; q, Q or the window manager's close ends the run.
#include "xwindow.h"

#include "colour.h"
#include "engine_internal.h"
#include "process_state.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

// Shows frames in one fixed-size window through Xlib, with all handles and pixel memory kept in
// the shared xw. Opening connects, creates the window and then an image, in shared memory if the
// server can attach it and in ordinary memory if not. Each write fills that image, sends it to the
// window and looks for a request to quit. Closing releases everything, but makes no server calls
// once the connection is lost. The error handlers belong to the whole process and talk to the rest
// through three atomics.
struct xwindow_state {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    int shmid = -1;
    bool shm_attached = false;
    // Pixels of the ordinary image, allocated and freed here and not by Xlib; null while shared
    // memory is in use.
    char* plain = nullptr;
    Colormap colormap = 0;
    Atom wm_delete = 0, wm_protocols = 0;
    int width = 0, height = 0;
};
process_state<xwindow_state> xw_state;
xwindow_state& xw = *xw_state;

// Shared with the process-wide X error handlers.
std::atomic<int> x_errors{0};
// Set when closing begins, so that a connection lost from then on is not reported as an error.
std::atomic<bool> x_closing{false};
// Once set, no further request may go to the server; xwindow_close then releases local memory
// only.
std::atomic<bool> x_dead{false};

const char* pfx() {
    return libgrab_pfx();
}

// Replaces Xlib's default handler, which would end the process. Counting lets shared_image see a
// failed attach by comparing the count before and after.
int count_error(Display*, XErrorEvent*) {
    ++x_errors;
    return 0;
}

int fatal_io_error(Display*) {
    x_dead = true;
    if (!x_closing) libgrab_error("%s error: fatal X Windows error", pfx());
    // Xlib ends the process when this handler returns.
    return 0;
}

void fixed_size_hints() {
    XSizeHints* size = XAllocSizeHints();
    if (size) {
        // Equal minimum and maximum sizes ask the window manager not to resize the window, since
        // the image has just one size.
        size->flags = PSize | PMinSize | PMaxSize;
        size->width = size->min_width = size->max_width = xw.width;
        size->height = size->min_height = size->max_height = xw.height;
        XSetWMNormalHints(xw.display, xw.window, size);
        XFree(size);
    }
    XWMHints* wm = XAllocWMHints();
    if (wm) {
        // Asks for keyboard focus, without which the q key might never arrive.
        wm->flags = InputHint;
        wm->input = True;
        XSetWMHints(xw.display, xw.window, wm);
        XFree(wm);
    }
}

// A shared-memory image; false (with the segment gone) when the server
// cannot attach it, so that the caller falls back to an ordinary one.
bool shared_image(Visual* visual, int depth) {
    if (!XShmQueryExtension(xw.display)) return false;
    xw.image = XShmCreateImage(xw.display, visual, unsigned(depth), ZPixmap, nullptr, &xw.shm,
                               unsigned(xw.width), unsigned(xw.height));
    if (xw.image == nullptr) {
        libgrab_error("%s error: CreateImage Failed\n", pfx());
        return false;
    }
    std::size_t bytes = std::size_t(xw.image->bytes_per_line) * std::size_t(xw.height);
    // Only this user may map the picture; the id is removed once both ends
    // are attached, so the segment goes with the last detach.
    xw.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (xw.shmid < 0) {
        libgrab_syserror(errno, "shmget failed");
        return false;
    }
    xw.shm.shmid = xw.shmid;
    xw.shm.shmaddr = xw.image->data = static_cast<char*>(shmat(xw.shmid, nullptr, 0));
    // shmat signals failure with -1 and not with null, so the pointer is reset before anything can
    // take it for an address.
    if (xw.shm.shmaddr == reinterpret_cast<char*>(-1)) {
        xw.shm.shmaddr = xw.image->data = nullptr;
        shmctl(xw.shmid, IPC_RMID, nullptr);
        xw.shmid = -1;
        return false;
    }
    xw.shm.readOnly = False;
    int before = x_errors;
    XShmAttach(xw.display, &xw.shm);
    // The attach request is only queued, and its error would arrive later. The sync waits for the
    // server's reply, so the count is reliable and the id can be removed afterwards.
    XSync(xw.display, False);
    shmctl(xw.shmid, IPC_RMID, nullptr);
    if (x_errors != before) {
        shmdt(xw.shm.shmaddr);
        // The memory is already unmapped, so the image must not keep its address when it is
        // destroyed.
        xw.image->data = nullptr;
        XDestroyImage(xw.image);
        xw.image = nullptr;
        xw.shmid = -1;
        return false;
    }
    xw.shm_attached = true;
    return true;
}

// Created without pixels first, so that Xlib works out the line length. Lines are padded to 32
// bits: 5 pixels of 8 bits take 8 bytes.
void plain_image(Visual* visual, int depth) {
    xw.image = XCreateImage(xw.display, visual, unsigned(depth), ZPixmap, 0, nullptr,
                            unsigned(xw.width), unsigned(xw.height), 32, 0);
    if (xw.image == nullptr) return libgrab_error("%s error: CreateImage Failed\n", pfx());
    // The image's own line length, which pads beyond the pixels.
    std::size_t bytes = std::size_t(xw.image->bytes_per_line) * std::size_t(xw.height);
    xw.plain = static_cast<char*>(std::calloc(bytes, 1));
    if (xw.plain == nullptr) {
        errno = ENOMEM;
        return libgrab_error("%s error: %s (malloc %i bytes)", pfx(), std::strerror(ENOMEM),
                             int(bytes));
    }
    xw.image->data = xw.plain;
}

void cube_colormap(Visual* visual) {
    int screen = DefaultScreen(xw.display);
    // AllocAll makes every cell writable, so the frame's palette indices can serve directly as
    // pixel values.
    xw.colormap = XCreateColormap(xw.display, RootWindow(xw.display, screen), visual, AllocAll);
    for (int g = 0; g < 9; ++g)
        for (int r = 0; r < 5; ++r)
            for (int b = 0; b < 5; ++b) {
                XColor c;
                // Green varies slowest and blue fastest. The first cell is 16 and the last is 16 +
                // 200 + 20 + 4 = 240, the same range that the GIF palette fills.
                c.pixel = 16 + 25 * g + 5 * r + b;
                // X colours have 16 bits; 257 stretches 255 to exactly 65535.
                c.red = static_cast<unsigned short>(colour::rb_levels[r] * 257);
                c.green = static_cast<unsigned short>(colour::g_levels[g] * 257);
                c.blue = static_cast<unsigned short>(colour::rb_levels[b] * 257);
                c.flags = DoRed | DoGreen | DoBlue;
                XStoreColor(xw.display, xw.colormap, &c);
            }
    XSetWindowColormap(xw.display, xw.window, xw.colormap);
}

} // namespace

void xwindow_open(int width, int height) {
    xw.width = width;
    xw.height = height;
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    // Writing to a broken connection would otherwise kill the process by signal before Xlib could
    // call the I/O error handler.
    if (sigaction(SIGPIPE, &sa, nullptr) != 0) return libgrab_syserror(errno, "signal");
    // Both flags may still be set from an earlier window.
    x_closing = false;
    x_dead = false;
    xw.display = XOpenDisplay(nullptr);
    if (xw.display == nullptr) return libgrab_error("%s error: open display failed\n", pfx());
    XSetErrorHandler(count_error);
    XSetIOErrorHandler(fatal_io_error);
    int screen = DefaultScreen(xw.display);
    xw.window = XCreateSimpleWindow(xw.display, RootWindow(xw.display, screen), 0, 0,
                                    unsigned(width), unsigned(height), 0,
                                    WhitePixel(xw.display, screen), BlackPixel(xw.display, screen));
    if (xw.window == 0) return libgrab_error("%s error: create window failed\n", pfx());
    const char* title = "kavrelgrab 0.15.2 [1999-03-16]";
    XStoreName(xw.display, xw.window, title);
    XSetIconName(xw.display, xw.window, title);
    fixed_size_hints();
    xw.wm_protocols = XInternAtom(xw.display, "WM_PROTOCOLS", False);
    xw.wm_delete = XInternAtom(xw.display, "WM_DELETE_WINDOW", False);
    // Makes the window manager send a message on close, which xwindow_write picks up, where it
    // might otherwise cut the connection.
    XSetWMProtocols(xw.display, xw.window, &xw.wm_delete, 1);
    XSelectInput(xw.display, xw.window, KeyPressMask);
    XMapRaised(xw.display, xw.window);
    xw.gc = XCreateGC(xw.display, xw.window, 0, nullptr);
    XSync(xw.display, False);

    Visual* visual = DefaultVisual(xw.display, screen);
    int depth = DefaultDepth(xw.display, screen);
    if (!shared_image(visual, depth)) {
        std::fputs("Shared memory unavailable, using regular images\n", stderr);
        plain_image(visual, depth);
    }
    // An 8-bit display shows palette indices, so it needs the matching colours; deeper displays
    // keep their default colormap.
    if (depth == 8) cube_colormap(visual);
    XFlush(xw.display);
}

// Does nothing if no image was made. Otherwise the frame is converted or copied into the image,
// displayed, and pending events are checked without waiting.
void xwindow_write(const unsigned char* frame, std::size_t bytes, int number) {
    if (xw.image == nullptr) return;
    std::size_t room = std::size_t(xw.image->bytes_per_line) * std::size_t(xw.height);
    const std::size_t w = std::size_t(xw.width), h = std::size_t(xw.height);
    if (xw.image->bits_per_pixel == 32 && bytes == w * h * 3) {
        // A 24-bit display that keeps four bytes a pixel: each red, green,
        // blue triple becomes a pixel of the visual's layout.
        const XImage& im = *xw.image;
        // The lowest set bit of a mask is the shift of its colour: 0xff0000 gives 16. The extra
        // top bit keeps the count defined for an empty mask, which gives 63 and so fails the limit
        // of 24 in the loop.
        const int rs = __builtin_ctzl(im.red_mask | 1ul << 63),
                  gs = __builtin_ctzl(im.green_mask | 1ul << 63),
                  bs = __builtin_ctzl(im.blue_mask | 1ul << 63);
        // The byte order of the image, which need not be that of this machine.
        const bool msb = im.byte_order == MSBFirst;
        // A visual without colour masks has no such layout.
        for (std::size_t y = 0; y < h && rs <= 24 && gs <= 24 && bs <= 24; ++y) {
            const unsigned char* in = frame + y * w * 3;
            auto* out =
                reinterpret_cast<unsigned char*>(im.data) + y * std::size_t(im.bytes_per_line);
            for (std::size_t x = 0; x < w; ++x, in += 3, out += 4) {
                // Red 1, green 2, blue 3 with shifts 16, 8 and 0 make 0x010203, stored as 03 02 01
                // 00, or as 00 01 02 03 when the most significant byte comes first.
                uint32_t p = uint32_t(in[0]) << rs | uint32_t(in[1]) << gs | uint32_t(in[2]) << bs;
                for (int k = 0; k < 4; ++k)
                    out[msb ? 3 - k : k] = uint8_t(p >> (8 * k));
            }
        }
    } else {
        // Bounded by both sizes, so it neither reads past the frame nor writes past the image.
        std::memcpy(xw.image->data, frame, std::min(bytes, room));
    }
    char text[64];
    // Frame number 1 is shown as frame 0.
    std::snprintf(text, sizeof text, "displaying frame [%i]", number - 1);
    set_destprogress(text);
    if (xw.shm_attached)
        XShmPutImage(xw.display, xw.window, xw.gc, xw.image, 0, 0, 0, 0, unsigned(xw.width),
                     unsigned(xw.height), False);
    else
        XPutImage(xw.display, xw.window, xw.gc, xw.image, 0, 0, 0, 0, unsigned(xw.width),
                  unsigned(xw.height));
    XFlush(xw.display);
    bool quit = false;
    XEvent ev;
    while (XCheckTypedWindowEvent(xw.display, xw.window, KeyPress, &ev)) {
        // Index 0 is the key without modifiers, so q is recognised with or without Shift.
        KeySym key = XLookupKeysym(&ev.xkey, 0);
        if (key == XK_q || key == XK_Q) quit = true;
    }
    while (XCheckTypedWindowEvent(xw.display, xw.window, ClientMessage, &ev)) {
        if (ev.xclient.message_type == xw.wm_protocols &&
            Atom(ev.xclient.data.l[0]) == xw.wm_delete)
            quit = true;
    }
    // Ending from the window is a quit: an error without a text.
    if (quit) libgrab_error("%s", "");
}

// Returns early if nothing is open, so a repeated call after a full close does no harm.
void xwindow_close(bool close_display) {
    x_closing = true;
    if (xw.display == nullptr) return;
    bool live = !x_dead;
    if (xw.colormap && live) XFreeColormap(xw.display, xw.colormap);
    xw.colormap = 0;
    // The server lets go of the segment before this process unmaps it below.
    if (xw.shm_attached && live) XShmDetach(xw.display, &xw.shm);
    if (xw.image) {
        // XDestroyImage would free an ordinary image's pixels too; clearing the pointer leaves
        // them to the free below and avoids releasing them twice.
        xw.image->data = nullptr;
        XDestroyImage(xw.image);
        xw.image = nullptr;
    }
    if (xw.shm_attached) shmdt(xw.shm.shmaddr);
    xw.shm_attached = false;
    xw.shmid = -1;
    std::free(xw.plain);
    xw.plain = nullptr;
    if (live) {
        if (xw.gc) XFreeGC(xw.display, xw.gc);
        if (xw.window) {
            XUnmapWindow(xw.display, xw.window);
            XFlush(xw.display);
            XEvent ev;
            while (XCheckTypedWindowEvent(xw.display, xw.window, KeyPress, &ev)) {
            }
            XDestroyWindow(xw.display, xw.window);
        }
        if (close_display) XCloseDisplay(xw.display);
    }
    xw.gc = nullptr;
    xw.window = 0;
    // While another process still owns a live connection, the pointer is kept.
    if (close_display || !live) xw.display = nullptr;
}
