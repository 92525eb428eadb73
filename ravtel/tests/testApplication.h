// The one QApplication of the X-session test program, made by whichever
// test needs it first.
#pragma once

#include <QApplication>
#include <cstdlib>

#include "scratch_dir.h"

inline void ensureApp() {
    static int argc = 1;
    static char name[] = "ravtel";
    static char* argv[] = {name, nullptr};
    if (qApp) return;
    // Qt and the KDE libraries keep an icon cache and settings under the
    // home directory: the tests get one of their own, gone at the end.
    static zarntest::ScratchDir home("ravtel-home");
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    new QApplication(argc, argv);
}
