// The scroll bar of the text windows with the old toolkit's signals:
// prevLine(), nextLine(), prevPage() and nextPage() for the user's steps,
// besides Qt's valueChanged(int) and sliderMoved(int).  The steps only
// signal; the receiver scrolls and sets the value.
#pragma once

#include <QScrollBar>

#include "xWidgetHooks.h"

class xQScrollBar : public xHooked<QScrollBar> {
    Q_OBJECT
  public:
    explicit xQScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    void setSteps(int line, int page) {
        setSingleStep(line);
        setPageStep(page);
    }

  signals:
    void prevLine();
    void nextLine();
    void prevPage();
    void nextPage();
};
