// Integer arithmetic throughout, halves rounded toward zero, so the window
// settles instead of creeping by a pixel on every resize.
#include "aspectRatio.h"

#include <KLocalizedString>

// Works out the height that fits the width and the width that fits the height, then lets fixar
// pick which side gives way.
std::optional<QSize> aspectRatioFix(int aspect, int fixar, QSize picture) {
    int a = 0, b = 0;
    if (aspect == 1) {
        a = 16, b = 9;
    } else if (aspect == 2) {
        a = 4, b = 3;
    } else {
        qWarning("%s", qPrintable(i18n("main: unsupported value for aspect ratio: %1", aspect)));
        return std::nullopt;
    }
    const int W = picture.width(), H = picture.height();
    const int Hw = W * b / a, Wh = H * a / b;
    switch (fixar) {
    case 0:
        // A picture too flat grows halfway to its fitting height and takes its width from that: at
        // 4:3, 400x200 wants 300 lines, so it becomes 333x250, for which neither test holds any
        // more.
        if (H < Hw) {
            int h = H + (Hw - H) / 2;
            return QSize(h * a / b, h);
        }
        if (W < Wh) {
            int w = W + (Wh - W) / 2;
            return QSize(w, w * b / a);
        }
        return std::nullopt;
    case 1:
        if (W == Wh) return std::nullopt;
        return QSize(Wh, H);
    case 2:
        if (H == Hw) return std::nullopt;
        return QSize(W, Hw);
    default:
        qWarning("main: Unsupported aspect ratio fix %d", fixar);
        return std::nullopt;
    }
}
