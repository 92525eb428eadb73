// Resource-styled label (see xLabel.h).
#include "xLabel.h"

#include <QFontMetrics>

#include "compat/xText.h"
#include "xLook.h"

xLabel::xLabel(const xWidgetResInfo* path, QWidget* parent, const char* name)
    : xHooked<QLabel>(parent), path_(path, "", "") {
    if (name) setObjectName(QString::fromUtf8(name));
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
}

xLabel::xLabel(const xWidgetResInfo* path, const char* text, QWidget* parent, const char* name)
    : xLabel(path, parent, name) {
    if (text) setText(xToDisplay(text));
}

void xLabel::setWidth(int n) {
    xResize(this, QFontMetrics(font()).averageCharWidth() * n + 8, height());
}
