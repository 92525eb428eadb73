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
    QFontMetrics fm(font());
    xResize(this, fm.maxWidth() * n + 8, fm.lineSpacing() + 8);
}

void xLabel::mousePressEvent(QMouseEvent* event) {
    xMouseEvent e{this, event};
    emit mousePressed(&e);
}

void xLabel::mouseReleaseEvent(QMouseEvent* event) {
    xMouseEvent e{this, event};
    emit mouseReleased(&e);
}

void xLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    xMouseEvent e{this, event};
    emit mouseDoubleClicked(&e);
}

void xLabel::mouseMoveEvent(QMouseEvent* event) {
    xMouseEvent e{this, event};
    emit mouseMoved(&e);
}
