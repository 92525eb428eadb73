// XFlush on xcb, nothing on other platforms (see xXFlush.h).
#include "xXFlush.h"

#include <QX11Info>
#include <X11/Xlib.h>

void xFlushX() {
    if (!QX11Info::isPlatformX11()) return;
    if (Display* d = QX11Info::display()) XFlush(d);
}
