// Dispatch to a toolkit widget's own resize, geometry, palette and font.
#include "xWidgetHooks.h"

// Each function here asks at run time whether the widget also carries the hook interface. If it
// does, the virtual call reaches the most derived override; a plain Qt widget gets QWidget's own
// member. The widget must not be null, since the fallback calls through it.
void xResize(QWidget* widget, int w, int h) {
    if (auto* hooks = dynamic_cast<xWidgetHooks*>(widget))
        hooks->resize(w, h);
    else
        widget->resize(w, h);
}

void xSetGeometry(QWidget* widget, int x, int y, int w, int h) {
    if (auto* hooks = dynamic_cast<xWidgetHooks*>(widget))
        hooks->setGeometry(x, y, w, h);
    else
        widget->setGeometry(x, y, w, h);
}

void xSetPalette(QWidget* widget, const QPalette& palette) {
    if (auto* hooks = dynamic_cast<xWidgetHooks*>(widget))
        hooks->setPalette(palette);
    else
        widget->setPalette(palette);
}

void xSetFont(QWidget* widget, const QFont& font) {
    if (auto* hooks = dynamic_cast<xWidgetHooks*>(widget))
        hooks->setFont(font);
    else
        widget->setFont(font);
}
