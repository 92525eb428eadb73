// A widget's look from the resources of its path: colours, palette, font.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include "xWidgetResInfo.h"

// A number (decimal, 0x hex, 0 octal; blanks and sign allowed) is a packed
// red-green-blue value, red highest; otherwise the text is an X colour name
// or "#RRGGBB".  An unknown name leaves the colour invalid; null changes
// nothing.
void setStrColor(QColor& color, const char* text);

// The weight a text names: a number as it is, else light 25, normal 50,
// demibold 63, bold 75, black 87 (any case), anything else and null 50.
// Clamped to Qt's range only when a font is built.
int xFontWeight(const char* text);

// Sizes above maxFontPoints are bounded to it (with a line on stderr).
constexpr int maxFontPoints = 144;
QFont setStrFont(const char* family, const char* size, const char* weight);
void setDefFont(QWidget* widget, const xWidgetResInfo* path);
void setDefPalette(QWidget* widget, const xWidgetResInfo* path);

// The frame style most windows use: Qt's raised panel (0x22).
constexpr int xRaisedPanel = 0x22;
