// Sizing the window so the picture gets a wanted size: the window manager
// may cut the first request, so one more is made, and only one.
#pragma once

#include <functional>

// `resizeWindow` takes the window's new inner size; `pictureHeight` reads
// the picture's height after it. `extraWidth`/`extraHeight` are the bars.
inline void fullSize(int w, int h, int extraWidth, int extraHeight,
                     const std::function<void(int, int)>& resizeWindow,
                     const std::function<int()>& pictureHeight) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        resizeWindow(w + extraWidth, h + extraHeight);
        int got = pictureHeight();
        if (got >= h - 4 && got <= h + 4) return;
    }
}
