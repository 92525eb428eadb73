// Fonts sized in pixels, as on the displays the windows were laid out for.
#pragma once

#include <QFont>

inline QFont pixelFont(const char* family, int pixels, bool bold = false, bool italic = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
