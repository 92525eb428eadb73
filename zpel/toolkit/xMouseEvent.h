// What the toolkit's mouse signals carry: the widget that got the event and
// Qt's event; valid only while the signal is being emitted.
#pragma once

class QWidget;
class QMouseEvent;

struct xMouseEvent {
    QWidget* widget;
    QMouseEvent* event;
};
