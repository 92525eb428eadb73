// Virtual resize, geometry, palette and font for the toolkit's widgets.
// The toolkit's layout resizes children through a virtual resize and its
// dialogs pass a new palette on to their main frame, which only works when
// these four operations are virtual; Qt 5's are not.  Every toolkit widget
// derives from xHooked<QtBase>, and toolkit code changes a widget's size,
// geometry, palette or font only through the x* functions below, which take
// the widget's own override when it has one and Qt's plain one otherwise.
#pragma once

#include <QFont>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QWidget>

class xWidgetHooks {
  public:
    virtual ~xWidgetHooks() = default;
    virtual void resize(int w, int h) = 0;
    virtual void setGeometry(int x, int y, int w, int h) = 0;
    virtual void setPalette(const QPalette& palette) = 0;
    virtual void setFont(const QFont& font) = 0;
};

template <class Base> class xHooked : public Base, public xWidgetHooks {
  public:
    using Base::Base;

    void resize(int w, int h) override { Base::resize(w, h); }
    void resize(const QSize& s) { resize(s.width(), s.height()); }
    void setGeometry(int x, int y, int w, int h) override { Base::setGeometry(x, y, w, h); }
    void setGeometry(const QRect& r) { setGeometry(r.x(), r.y(), r.width(), r.height()); }
    void setPalette(const QPalette& palette) override { Base::setPalette(palette); }
    void setFont(const QFont& font) override { Base::setFont(font); }
};

void xResize(QWidget* widget, int w, int h);
void xSetGeometry(QWidget* widget, int x, int y, int w, int h);
void xSetPalette(QWidget* widget, const QPalette& palette);
void xSetFont(QWidget* widget, const QFont& font);
