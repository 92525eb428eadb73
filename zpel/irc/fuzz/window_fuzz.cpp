// libFuzzer target: arbitrary bytes as messages for a small text window
// (split at NUL into several putString calls), then drawn offscreen and
// scrolled both ways: rows, bracket items and escapes stay inside the row.
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "xMultiLineWin.h"

namespace {
QApplication* app;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int qtArgc = 1;
    app = new QApplication(qtArgc, *argv);
    (void)argc;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    xMultiLineWin win(&xWidgetResInfo::root(), nullptr, "fuzz", 12, 3, 6);
    const QByteArray all(reinterpret_cast<const char*>(data), int(size));
    for (const QByteArray& message : all.split('\0'))
        win.putString(message.constData());
    win.scrollWindow(-2);
    QImage image(win.size(), QImage::Format_RGB32);
    win.render(&image);
    win.scrollWindow(5);
    win.render(&image);
    return 0;
}
