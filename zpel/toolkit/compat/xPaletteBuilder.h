// Builds a Qt 5 palette from the toolkit's seven colours of a colour group
// (foreground, background, light, dark, mid, text, base).  The roles map as
// the toolkit's widgets expect under the Fusion style: background paints
// windows and buttons, foreground their texts.
#pragma once

#include <QColor>
#include <QPalette>

struct xColorGroup {
    QColor foreground, background, light, dark, mid, text, base;
};

// The group of a background and its shades: light = lighter(150),
// dark = darker(200), mid = darker(120).
xColorGroup xShadedGroup(const QColor& foreground, const QColor& background, const QColor& text,
                         const QColor& base);

// normal serves the active and the inactive group.
QPalette xBuildPalette(const xColorGroup& normal, const xColorGroup& disabled);
