// Scroll bar adapter (see xQScrollBar.h).
#include "xQScrollBar.h"

// Turns Qt's slider actions into the step signals. Moves to either end and drags reach the default
// case and emit nothing here. Qt emits actionTriggered before the new position becomes the value,
// so a receiver still reads the old value().
xQScrollBar::xQScrollBar(Qt::Orientation orientation, QWidget* parent)
    : xHooked<QScrollBar>(orientation, parent) {
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            emit prevLine();
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            emit nextLine();
            break;
        case QAbstractSlider::SliderPageStepSub:
            emit prevPage();
            break;
        case QAbstractSlider::SliderPageStepAdd:
            emit nextPage();
            break;
        default:
            break;
        }
    });
}
