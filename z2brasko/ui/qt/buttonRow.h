// The row that check boxes and radio buttons stand in: 8 pixels, the
// button, 8 pixels, on a frameless box.
#pragma once

#include <QFrame>
#include <QHBoxLayout>

#include "ZGuiQt.h"

inline QHBoxLayout* placeInButtonRow(ZGuiQt* gui, QFrame* box, QWidget* button) {
    box->setFrameStyle(QFrame::NoFrame);
    gui->installDialogFilter(button);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(8);
    row->addWidget(button, 0);
    row->addSpacing(8);
    return row;
}
