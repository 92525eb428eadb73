// Helpers the widget tests share: an edit list's items as one text, and a
// watcher that answers every message box opening while it lives.
#pragma once

#include <QApplication>
#include <QTimer>

#include <string>
#include <vector>

#include "xEditList.h"
#include "xMessageBox.h"

inline std::string editListItems(const xEditList& l) {
    std::string out;
    for (int i = 0; i < l.count(); ++i)
        out += "[" + l.itemText(i).toStdString() + "]";
    return out;
}

// Keeps each box's text, and its caption followed by a blank and the text.
struct Boxes {
    std::vector<std::string> texts, captioned;
    QTimer timer;
    Boxes() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<xMessageBox*>(QApplication::activeModalWidget())) {
                texts.push_back(box->label()->text().toStdString());
                captioned.push_back(box->windowTitle().toStdString() + " " + texts.back());
                box->done(1);
            }
        });
        timer.start(5);
    }
};
