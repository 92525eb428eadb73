// Resource-styled label (see xLabel.h).
#include "xLabel.h"

#include <QFontMetrics>

#include "compat/xText.h"
#include "xLook.h"
#include "xMaxCharWidth.h"

// Styles a label from its path's resources, can size it by character count, and turns mouse events
// into signals.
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

// Measured with the current font, so a later font change needs a new call. With a widest glyph of
// 9 and line spacing 16, n = 10 gives 98 by 24.
void xLabel::setWidth(int n) {
    QFontMetrics fm(font());
    xResize(this, xMaxCharWidth(font()) * n + 8, fm.lineSpacing() + 8);
}

// QLabel's own handler is not called, here or in the three below.
void xLabel::mousePressEvent(QMouseEvent* event) {
    xEmitMouse(this, event, &xLabel::mousePressed);
}

void xLabel::mouseReleaseEvent(QMouseEvent* event) {
    xEmitMouse(this, event, &xLabel::mouseReleased);
}

void xLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    xEmitMouse(this, event, &xLabel::mouseDoubleClicked);
}

void xLabel::mouseMoveEvent(QMouseEvent* event) {
    xEmitMouse(this, event, &xLabel::mouseMoved);
}
