// The widest character of a font (see xMaxCharWidth.h).
#include "xMaxCharWidth.h"

#include <QFontMetrics>
#include <QHash>

#include <algorithm>

int xMaxCharWidth(const QFont& font) {
    // Text windows ask at every stored row; the fonts in use are few.
    static QHash<QString, int> known;
    const QString key = font.key();
    if (const auto it = known.constFind(key); it != known.constEnd()) return *it;
    const QFontMetrics m(font);
    int widest = 0;
    for (char16_t c = 0x20; c <= 0xFF; ++c)
        if (c < 0x7F || c >= 0xA0) widest = std::max(widest, m.horizontalAdvance(QChar(c)));
    if (widest <= 0) widest = std::max(1, m.maxWidth());
    known.insert(key, widest);
    return widest;
}
