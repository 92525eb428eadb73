// The display's own palette: the tool bar's style must not turn the digits
// into the desktop's text colour.
#include "programDisplay.h"

#include <QLCDNumber>
#include <QPalette>

namespace {

// Builds the two-digit program display and gives it a palette of its own. makeProgramDisplay sets
// up the widget, calls setGroup once for each of the three colour groups, and puts the finished
// palette on the widget.
void setGroup(QPalette& p, QPalette::ColorGroup g, QColor fg, QColor bg, QColor text, QColor base) {
    p.setColor(g, QPalette::WindowText, fg);
    p.setColor(g, QPalette::Window, bg);
    p.setColor(g, QPalette::Light, Qt::white);
    p.setColor(g, QPalette::Dark, QColor(96, 96, 96));
    p.setColor(g, QPalette::Mid, QColor(164, 160, 160));
    p.setColor(g, QPalette::Text, text);
    p.setColor(g, QPalette::Base, base);
}

} // namespace

QLCDNumber* makeProgramDisplay(QWidget* parent) {
    auto* lcd = new QLCDNumber(2, parent);
    lcd->setObjectName("LCD");
    lcd->setMode(QLCDNumber::Dec);
    lcd->setSegmentStyle(QLCDNumber::Flat);
    lcd->setFrameShape(QFrame::NoFrame);
    lcd->setSmallDecimalPoint(false);
    lcd->setMinimumSize(1, 1);
    lcd->setMaximumSize(99, 99);
    // This is a copy, so the colours reach the display only through setPalette below.
    QPalette p = lcd->palette();
    setGroup(p, QPalette::Inactive, QColor(242, 152, 88), Qt::black, Qt::black, Qt::white);
    setGroup(p, QPalette::Disabled, QColor(128, 128, 128), QColor(192, 192, 192),
             QColor(128, 128, 128), QColor(192, 192, 192));
    setGroup(p, QPalette::Active, Qt::black, QColor(192, 192, 192), Qt::black, Qt::white);
    lcd->setPalette(p);
    // Without this Qt does not fill the widget with its Window colour, and the parent's background
    // shows behind the digits.
    lcd->setAutoFillBackground(true);
    return lcd;
}
