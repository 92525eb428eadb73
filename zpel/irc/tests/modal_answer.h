// Answers the next modal dialog that comes up while the code under test
// runs it: the action gets the dialog once it is the active modal widget.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

struct ModalAnswer {
    std::function<void(QWidget*)> action;
    QWidget* seen = nullptr;
    bool done = false;
    QTimer timer;
    explicit ModalAnswer(std::function<void(QWidget*)> a) : action(std::move(a)) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (done || !w) return;
            done = true;
            seen = w;
            // Outside the timer's own call, so a loop the action ends is not
            // this one's caller.
            QTimer::singleShot(0, w, [this, w] { action(w); });
        });
        timer.start(5);
    }
};
