// Designer-style placement of a child widget: object name and geometry.
#pragma once

template <class W> W* placed(W* w, const char* name, int x, int y, int width, int height) {
    w->setObjectName(name);
    w->setGeometry(x, y, width, height);
    return w;
}
