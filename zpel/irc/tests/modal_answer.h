// Answers the modal dialogs that come up while the code under test runs
// them: each action in turn gets the next dialog once it is the active
// modal widget.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

struct ModalAnswer {
    using Action = std::function<void(QWidget*)>;
    std::vector<Action> actions;
    size_t next = 0;
    QWidget* seen = nullptr;
    QString seenTitle;
    bool done = false; // the last action has been started
    QTimer timer;

    explicit ModalAnswer(Action a) : ModalAnswer(std::vector<Action>{std::move(a)}) {}
    explicit ModalAnswer(std::vector<Action> a) : actions(std::move(a)) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || next >= actions.size()) return;
            // A dialog already answered (a new one may reuse its address).
            if (w == seen && w->windowTitle() == seenTitle) return;
            seen = w;
            seenTitle = w->windowTitle();
            Action& action = actions[next++];
            done = next == actions.size();
            // Outside the timer's own call, so a loop the action ends is not
            // this one's caller.
            QTimer::singleShot(0, w, [&action, w] { action(w); });
        });
        timer.start(5);
    }
};
