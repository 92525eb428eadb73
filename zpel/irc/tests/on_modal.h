// Drives modal dialogs in tests: each step's action runs once the next
// modal dialog of its kind is up, and buttons are pressed by their id.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>
#include <vector>

#include "xPshBtnFrame.h"
#include "zPelConnectDialog.h"

// Steps tell a "Server Connect" dialog from any other modal dialog.
struct OnModal {
    struct Step {
        bool connectDialog;
        std::function<void(QWidget*)> action;
    };
    std::vector<Step> steps;
    size_t next = 0;
    QWidget* last = nullptr;
    QTimer timer;
    OnModal() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (w == last) return;
            last = w;
            if (!w || next >= steps.size()) return;
            if (bool(qobject_cast<zPelConnectDialog*>(w)) != steps[next].connectDialog) return;
            // Later, so that a dialog the action opens is not run inside
            // this timer's own call.
            auto& action = steps[next++].action;
            QTimer::singleShot(0, w, [&action, w] { action(w); });
        });
        timer.start(5);
    }
    void add(bool connectDialog, std::function<void(QWidget*)> action) {
        steps.push_back({connectDialog, std::move(action)});
    }
    bool done() const { return next >= steps.size(); }
};

inline void click(xPshBtnFrame* row, int id) {
    for (xPshBtn* b : row->buttons())
        if (b->id() == id) return b->click();
    ADD_FAILURE() << "no button " << id;
}
