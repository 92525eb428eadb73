// The one QApplication of the X-session test program, made by whichever
// test needs it first.
#pragma once

#include <QApplication>

inline void ensureApp() {
    static int argc = 1;
    static char name[] = "ravtel";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
}
