// The overlay's X side: a shared-memory image in the palette the screen's
// visual takes, put through a clip region of the window minus its clips.
#include "overlay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace v4l2_card {
namespace {

// Little-endian TrueColor screens of 16, 24 and 32 bits per pixel.
unsigned palette_for(Display* d, Visual* v, int depth) {
    // The painter writes the blue byte or the low byte first, which fits only this byte order. 0
    // means no palette suits the screen, and open then fails.
    if (v->c_class != TrueColor || ImageByteOrder(d) != LSBFirst) return 0;
    int n = 0, bits = 0;
    XPixmapFormatValues* f = XListPixmapFormats(d, &n);
    // The depth alone does not tell the storage size: pixels of depth 24 may take 24 or 32 bits,
    // so the server's list decides.
    for (int i = 0; i < n; ++i)
        if (f[i].depth == depth) bits = f[i].bits_per_pixel;
    if (f) XFree(f);
    if (bits == 32) return VIDEO_PALETTE_RGB32;
    if (bits == 24) return VIDEO_PALETTE_RGB24;
    if (bits == 16) return depth == 15 ? VIDEO_PALETTE_RGB555 : VIDEO_PALETTE_RGB565;
    return 0;
}

} // namespace

// Everything starts out empty, so the destructor can release just what was obtained when open
// gives up halfway.
struct XOverlay::x_side {
    Display* display = nullptr;
    XImage* image = nullptr;
    GC gc = nullptr;
    Region region = nullptr;
    XShmSegmentInfo shm{};
    bool attached = false;
    unsigned palette = 0;
    int x = 0, y = 0, width = 0, height = 0;

    ~x_side() {
        if (!display) return;
        // The server lets go of the segment first, and the display closes last because the calls
        // before it need it.
        if (attached) XShmDetach(display, &shm);
        if (image) XDestroyImage(image);
        // Destroying a shared-memory image does not free its pixels, so the segment is detached on
        // its own.
        if (shm.shmaddr) shmdt(shm.shmaddr);
        if (region) XDestroyRegion(region);
        if (gc) XFreeGC(display, gc);
        XCloseDisplay(display);
    }
};

XOverlay::XOverlay() : x_(std::make_unique<x_side>()) {}
// Defined here, where x_side is complete, as deleting it requires.
XOverlay::~XOverlay() = default;

uint8_t* XOverlay::pixels() const {
    return x_->attached ? reinterpret_cast<uint8_t*>(x_->image->data) : nullptr;
}

unsigned XOverlay::palette() const {
    return x_->palette;
}

// Meant to be called once per object: a second call would overwrite the handles of the first
// without releasing them. On failure the parts already made wait for the destructor.
bool XOverlay::open(const video_window& w, const std::vector<video_clip>& clips) {
    x_side& s = *x_;
    s.display = XOpenDisplay(nullptr);
    if (!s.display) return false;
    Display* d = s.display;
    int screen = DefaultScreen(d);
    Visual* visual = DefaultVisual(d, screen);
    int depth = DefaultDepth(d, screen);
    s.palette = palette_for(d, visual, depth);
    if (s.palette == 0 || !XShmQueryExtension(d) || w.width == 0 || w.height == 0) return false;
    s.x = static_cast<int>(w.x), s.y = static_cast<int>(w.y);
    s.width = static_cast<int>(w.width), s.height = static_cast<int>(w.height);
    // The data pointer is null for now, since the segment's size depends on the row length this
    // call works out. With rows padded to 32 bits, a 16 bit image 301 wide gets 604 bytes a row
    // where the painter writes 602; such a width is refused.
    s.image = XShmCreateImage(d, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &s.shm,
                              w.width, w.height);
    if (!s.image) return false;
    // Rows must be as long as the card's frames: the image is filled as one.
    if (s.image->bytes_per_line != s.width * s.image->bits_per_pixel / 8) return false;
    s.shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(s.image->bytes_per_line) * s.height,
                         IPC_CREAT | 0600);
    if (s.shm.shmid < 0) return false;
    void* mem = shmat(s.shm.shmid, nullptr, 0);
    // Marked for removal at once: it goes when the last user detaches.
    shmctl(s.shm.shmid, IPC_RMID, nullptr);
    // shmat reports failure as -1, not as null.
    if (mem == reinterpret_cast<void*>(-1)) return false;
    s.shm.shmaddr = s.image->data = static_cast<char*>(mem);
    s.shm.readOnly = False;
    // Linux lets the server attach although the segment is marked for removal, because this
    // process still holds it.
    if (!XShmAttach(d, &s.shm)) return false;
    s.attached = true;
    s.region = XCreateRegion();
    XRectangle all{static_cast<short>(s.x), static_cast<short>(s.y),
                   static_cast<unsigned short>(s.width), static_cast<unsigned short>(s.height)};
    XUnionRectWithRegion(&all, s.region, s.region);
    // Clips are moved from window to screen coordinates: with the window at 10,20, the clip
    // 1,2,3,4 cuts out 3 by 4 pixels at 11,22.
    for (const auto& c : clips) {
        Region cut = XCreateRegion();
        XRectangle cr{static_cast<short>(s.x + c.x), static_cast<short>(s.y + c.y),
                      static_cast<unsigned short>(c.width), static_cast<unsigned short>(c.height)};
        XUnionRectWithRegion(&cr, cut, cut);
        XSubtractRegion(s.region, cut, s.region);
        XDestroyRegion(cut);
    }
    s.gc = XCreateGC(d, RootWindow(d, screen), 0, nullptr);
    XSetRegion(d, s.gc, s.region);
    // The picture is drawn on the root window, whose child windows would otherwise hide it; the
    // clip region alone now limits where it lands.
    XSetSubwindowMode(d, s.gc, IncludeInferiors);
    // Has the server handle the attach before the first frame is painted.
    XSync(d, False);
    return true;
}

// Needs an open that returned true. The wait at the end lets the server finish reading the shared
// pixels before the caller paints the next picture over them, so no completion event is asked for.
void XOverlay::show() {
    x_side& s = *x_;
    XShmPutImage(s.display, DefaultRootWindow(s.display), s.gc, s.image, 0, 0, s.x, s.y,
                 static_cast<unsigned>(s.width), static_cast<unsigned>(s.height), False);
    XSync(s.display, False);
}

} // namespace v4l2_card
