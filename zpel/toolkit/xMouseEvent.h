// What the toolkit's mouse signals carry: the widget that got the event and
// Qt's event; valid only while the signal is being emitted.
#pragma once

class QWidget;
class QMouseEvent;

struct xMouseEvent {
    QWidget* widget;
    QMouseEvent* event;
};

// Emits one of a widget's mouse signals with the record for this event.
template <class Widget, class Signal> void xEmitMouse(Widget* w, QMouseEvent* e, Signal signal) {
    xMouseEvent record{w, e};
    (w->*signal)(&record);
}
