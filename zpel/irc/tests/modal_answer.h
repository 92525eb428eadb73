// Answers the modal dialogs that come up while the code under test runs
// them: each action in turn gets the next dialog it takes (any, unless the
// step says which) once that is the active modal widget; buttons are
// pressed by their id.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

#include "xPshBtnFrame.h"
#include "zPelConnectDialog.h"

struct ModalAnswer {
    using Action = std::function<void(QWidget*)>;
    using Takes = std::function<bool(QWidget*)>;
    struct Step {
        Takes takes; // null: any dialog
        Action action;
    };
    std::vector<Step> steps;
    size_t next = 0;
    QWidget* seen = nullptr;
    QString seenTitle;
    bool done = false; // the last action has been started
    QTimer timer;

    ModalAnswer() {
        QObject::connect(&timer, &QTimer::timeout, [this] { look(); });
        timer.start(5);
    }
    explicit ModalAnswer(Action a) : ModalAnswer() { add(std::move(a)); }
    explicit ModalAnswer(std::vector<Action> a) : ModalAnswer() {
        for (Action& one : a)
            add(std::move(one));
    }
    void add(Action a) { add(nullptr, std::move(a)); }
    void add(Takes takes, Action a) {
        steps.push_back({std::move(takes), std::move(a)});
        done = false;
    }

  private:
    void look() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) seen = nullptr;
        if (!w || next >= steps.size()) return;
        // A dialog already answered or passed over (a new one may reuse its
        // address without a tick in between).
        if (w == seen && w->windowTitle() == seenTitle) return;
        seen = w;
        seenTitle = w->windowTitle();
        if (steps[next].takes && !steps[next].takes(w)) return;
        Action& action = steps[next++].action;
        done = next == steps.size();
        // Outside the timer's own call, so a loop the action ends is not
        // this one's caller.
        QTimer::singleShot(0, w, [&action, w] { action(w); });
    }
};

// Tells the "Server Connect" dialog from the other modal dialogs.
inline bool connectDialog(QWidget* w) {
    return qobject_cast<zPelConnectDialog*>(w) != nullptr;
}
inline bool otherDialog(QWidget* w) {
    return !connectDialog(w);
}

inline void click(xPshBtnFrame* row, int id) {
    for (xPshBtn* b : row->buttons())
        if (b->id() == id) return b->click();
    ADD_FAILURE() << "no button " << id;
}
