// WM_PROTOCOLS without WM_TAKE_FOCUS (see xNoFocus.h).
#include "xNoFocus.h"

#include <QWidget>
#include <QX11Info>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

// Rewrites two properties of an X window, its protocol list and its input hint, so that the window
// manager does not give it the keyboard. Both are read first and written back changed, because
// setting them replaces the whole property.
void xRefuseFocus(QWidget* window) {
    if (!window || !QX11Info::isPlatformX11()) return;
    Display* d = QX11Info::display();
    if (!d) return;
    // winId creates the native window if there is none yet.
    const auto w = static_cast<Window>(window->winId());
    Atom* protocols = nullptr;
    int count = 0;
    std::vector<Atom> kept;
    if (XGetWMProtocols(d, w, &protocols, &count) != 0) {
        const Atom takeFocus = XInternAtom(d, "WM_TAKE_FOCUS", False);
        for (int i = 0; i < count; ++i)
            if (protocols[i] != takeFocus) kept.push_back(protocols[i]);
        XFree(protocols);
    }
    // Other protocols, such as WM_DELETE_WINDOW, must be in kept or the window would lose them.
    XSetWMProtocols(d, w, kept.data(), int(kept.size()));
    // The input hint says the same: the window takes no keyboard input.
    if (XWMHints* hints = XGetWMHints(d, w)) {
        hints->flags |= InputHint;
        hints->input = False;
        XSetWMHints(d, w, hints);
        XFree(hints);
    } else {
        XWMHints fresh{};
        fresh.flags = InputHint;
        fresh.input = False;
        XSetWMHints(d, w, &fresh);
    }
    // Xlib buffers requests; this sends them now.
    XFlush(d);
}
