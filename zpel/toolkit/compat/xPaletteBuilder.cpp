// Palette building for the toolkit (see xPaletteBuilder.h).
#include "xPaletteBuilder.h"

xColorGroup xShadedGroup(const QColor& foreground, const QColor& background, const QColor& text,
                         const QColor& base) {
    return {foreground,
            background,
            background.lighter(150),
            background.darker(200),
            background.darker(120),
            text,
            base};
}

static void fillGroup(QPalette& p, QPalette::ColorGroup g, const xColorGroup& c) {
    p.setColor(g, QPalette::Window, c.background);
    p.setColor(g, QPalette::Button, c.background);
    p.setColor(g, QPalette::WindowText, c.foreground);
    p.setColor(g, QPalette::ButtonText, c.foreground);
    p.setColor(g, QPalette::Light, c.light);
    p.setColor(g, QPalette::Dark, c.dark);
    p.setColor(g, QPalette::Mid, c.mid);
    p.setColor(g, QPalette::Text, c.text);
    p.setColor(g, QPalette::Base, c.base);
}

QPalette xBuildPalette(const xColorGroup& normal, const xColorGroup& disabled) {
    // Start from the background's generated palette so the roles the toolkit
    // does not name (midlight, shadow, highlight) still suit the colours.
    QPalette p(normal.background);
    fillGroup(p, QPalette::Active, normal);
    fillGroup(p, QPalette::Inactive, normal);
    fillGroup(p, QPalette::Disabled, disabled);
    return p;
}
