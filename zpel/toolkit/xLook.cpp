// Colours, palettes and fonts from resources (see xLook.h).
#include "xLook.h"

#include "compat/xPaletteBuilder.h"
#include "compat/xWidgetHooks.h"
#include "xColorNames.h"
#include "xResources.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

// strtol with the base from the prefix; false when no digit was read.
static bool readNumber(const char* text, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 0);
    return end != text;
}

void setStrColor(QColor& color, const char* text) {
    if (!text) return;
    long v = 0;
    if (readNumber(text, v)) {
        color.setRgb(int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff));
        return;
    }
    QByteArray name(text);
    QColor named = xNamedColor(name);
    if (!named.isValid() && name.size() == 7 && name[0] == '#') {
        bool ok = false;
        uint rgb = name.mid(1).toUInt(&ok, 16);
        if (ok) named = QColor(QRgb(rgb));
    }
    color = named;
}

int xFontWeight(const char* text) {
    if (!text) return 50;
    long v = 0;
    if (readNumber(text, v)) return int(v);
    QByteArray word = QByteArray(text).toLower();
    static const struct {
        const char* name;
        int weight;
    } words[] = {{"light", 25}, {"normal", 50}, {"demibold", 63}, {"bold", 75}, {"black", 87}};
    for (const auto& w : words)
        if (word == w.name) return w.weight;
    return 50;
}

QFont setStrFont(const char* family, const char* size, const char* weight) {
    QFont font;
    if (family) font.setFamily(QString::fromUtf8(family));
    // "Fixed" is the X server's own fixed-width font; where fontconfig has
    // no such family it must still come out fixed-width, not as a
    // proportional face whose widest glyph makes text windows wider than
    // the screen.
    if (family && QByteArray(family).toLower() == "fixed") {
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    }
    // Qt refuses sizes below 1 with a warning; such a font keeps Qt's size.
    // A size too large to draw any text is bounded, and the user told.
    const char* text = size ? size : "12";
    const long points = std::strtol(text, nullptr, 10);
    if (points > maxFontPoints) {
        static std::set<std::string> told;
        if (told.insert(text).second)
            std::fprintf(stderr, "Font size %s is too large: %d points used\n", text,
                         maxFontPoints);
        font.setPointSize(maxFontPoints);
    } else if (points > 0) {
        font.setPointSize(int(points));
    }
    font.setWeight(qBound(0, xFontWeight(weight), 99));
    font.setItalic(false);
    return font;
}

void setDefFont(QWidget* widget, const xWidgetResInfo* path) {
    xResources* db = xResources::instance();
    const QFont& now = widget->font();
    const char* family = db ? db->get(path, "font.family", "Font.Family") : nullptr;
    const char* size = db ? db->get(path, "font.size", "Font.Size") : nullptr;
    const char* weight = db ? db->get(path, "font.weight", "Font.Weight") : nullptr;
    QByteArray nowFamily = now.family().toUtf8();
    QByteArray nowSize = QByteArray::number(now.pointSize());
    QByteArray nowWeight = QByteArray::number(now.weight());
    xSetFont(widget,
             setStrFont(family ? family : nowFamily.constData(), size ? size : nowSize.constData(),
                        weight ? weight : nowWeight.constData()));
}

// The palette of these four colours, built once: hundreds of widgets share a
// few colour sets, and a widget keeps the brushes of the palette it is given,
// so one palette per set keeps one set of brushes instead of one per widget.
static QPalette sharedPalette(const QColor& foreground, const QColor& background,
                              const QColor& text, const QColor& base) {
    static std::map<std::array<QRgb, 4>, QPalette> built;
    const std::array<QRgb, 4> key = {foreground.rgba(), background.rgba(), text.rgba(),
                                     base.rgba()};
    auto found = built.find(key);
    if (found != built.end()) return found->second;
    xColorGroup normal = xShadedGroup(foreground, background, text, base);
    xColorGroup disabled = normal;
    disabled.base = background;
    return built.emplace(key, xBuildPalette(normal, disabled)).first->second;
}

void setDefPalette(QWidget* widget, const xWidgetResInfo* path) {
    xResources* db = xResources::instance();
    auto res = [&](const char* name, const char* cls) {
        return db ? db->get(path, name, cls) : nullptr;
    };
    QColor background, foreground;
    setStrColor(background, "0xc3c3c3");
    setStrColor(background, res("background", "Background"));
    setStrColor(foreground, "black");
    setStrColor(foreground, res("foreground", "Foreground"));
    QColor base = background, text = foreground;
    setStrColor(base, res("basecolor", "BaseColor"));
    setStrColor(text, res("textcolor", "TextColor"));

    xSetPalette(widget, sharedPalette(foreground, background, text, base));
}
