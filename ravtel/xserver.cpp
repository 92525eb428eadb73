// The real X server behind the overlay checks, DGA 1.1 included.
#include "xserver.h"

#include "chooseVisual.h"

#include <X11/Xlib.h>
#include <X11/extensions/xf86dga1.h>
#include <X11/extensions/xf86vmode.h>

namespace {

// Answers the xserver questions from a real display through Xlib, DGA and the video-mode
// extension. The display is borrowed: it is never closed here and must stay open while the object
// is in use. The only state kept between calls is the mode list, which vidModeLines fetches and
// switchVidMode later picks from by index.
class x11server final : public xserver {
  public:
    explicit x11server(Display* d) : dpy(d) {}
    ~x11server() override {
        if (modes) XFree(modes);
    }
    // A copy would hold the same mode list and free it a second time.
    x11server(const x11server&) = delete;
    x11server& operator=(const x11server&) = delete;
    int displayDepth() override {
        Visual* v = nullptr;
        int cls = 0;
        return chooseVisual(dpy, nullptr, &v, &cls);
    }
    int bitsPerPixel(int depth) override {
        int n = 0, bpp = 0;
        XPixmapFormatValues* f = XListPixmapFormats(dpy, &n);
        for (int i = 0; i < n; ++i)
            if (f[i].depth == depth) bpp = f[i].bits_per_pixel;
        if (f) XFree(f);
        return bpp;
    }
    bool msbFirst() override { return ImageByteOrder(dpy) == MSBFirst; }
    int desktopWidth() override { return DisplayWidth(dpy, DefaultScreen(dpy)); }
    int desktopHeight() override { return DisplayHeight(dpy, DefaultScreen(dpy)); }
    bool dgaDirectVideo() override {
        int ev = 0, err = 0, flags = 0;
        if (!XF86DGAQueryExtension(dpy, &ev, &err)) return false;
        if (!XF86DGAQueryDirectVideo(dpy, DefaultScreen(dpy), &flags)) return false;
        // The extension can be present without offering direct video on this screen, so the flag
        // decides.
        return flags & XF86DGADirectPresent;
    }
    void dgaVersion(int* major, int* minor) override {
        // A failed query reads as version 0.0.
        if (!XF86DGAQueryVersion(dpy, major, minor)) *major = *minor = 0;
    }
    void dgaLinear(unsigned long* base, int* width, int* bank, int* mem) override {
        unsigned int addr = 0;
        // A base of 0 tells the caller that the query failed.
        if (!XF86DGAGetVideoLL(dpy, DefaultScreen(dpy), &addr, width, bank, mem)) addr = 0;
        *base = addr;
    }

    bool vidModeVersion(int* major, int* minor) override {
        int ev = 0, err = 0;
        if (!XF86VidModeQueryExtension(dpy, &ev, &err)) return false;
        return XF86VidModeQueryVersion(dpy, major, minor);
    }
    std::vector<videoModeSize> vidModeLines() override {
        // The list of an earlier call is released first; one XFree covers the whole block.
        if (modes) XFree(modes);
        modes = nullptr;
        modeCount = 0;
        if (!XF86VidModeGetAllModeLines(dpy, DefaultScreen(dpy), &modeCount, &modes)) {
            // After a failure the list counts as empty, so the loop below adds nothing and
            // switchVidMode refuses every index.
            modes = nullptr;
            modeCount = 0;
        }
        std::vector<videoModeSize> sizes;
        // The sizes keep the order of modes, so a position in the result is the index
        // switchVidMode takes.
        for (int i = 0; i < modeCount; ++i)
            sizes.push_back({modes[i]->hdisplay, modes[i]->vdisplay});
        return sizes;
    }

    void switchVidMode(int index) override {
        if (index < 0 || index >= modeCount) return;
        XF86VidModeSwitchToMode(dpy, DefaultScreen(dpy), modes[index]);
        // Sends the request now instead of leaving it in Xlib's buffer until a later call.
        XFlush(dpy);
    }
    void setViewPort(int x, int y) override {
        XF86VidModeSetViewPort(dpy, DefaultScreen(dpy), x, y);
        XFlush(dpy);
    }

  private:
    Display* dpy;
    XF86VidModeModeInfo** modes = nullptr;
    int modeCount = 0;
};

} // namespace

std::unique_ptr<xserver> makeXserver(_XDisplay* dpy) {
    return std::make_unique<x11server>(dpy);
}
