// kavrelgrab's start: the engine on its worker, the error box, and one main
// window (or the windows of a restored session).
#include "Error.h"
#include "MainWnd.h"
#include "libgrab.h"

#include <KConfigGui>
#include <KMainWindow>
#include <KSharedConfig>
#include <QApplication>
#include <QCloseEvent>
#include <QSessionManager>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The main window is the application's main widget: closing it, from the
// window manager too, ends the program as Exit does. The window itself is
// only hidden, since main owns it.
class QuitOnClose : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("kavrelgrab");
    std::snprintf(engine_prefix, LIBGRAB_TEXT, "%s", argv[0]);
    libgrab_init();
    libgrab_configure("always_abort", "0");
    Error error;
    // The windows end before the application does.
    std::vector<std::unique_ptr<KMainWindow>> windows;
    KMainWindow* top = nullptr;
    auto makeWindow = [&]() {
        windows.push_back(std::make_unique<KMainWindow>());
        top = windows.back().get();
        top->setAttribute(Qt::WA_DeleteOnClose, false);
        top->installEventFilter(new QuitOnClose(top));
        auto* wnd = new MainWnd(top, "mainwnd");
        QObject::connect(
            &app, &QGuiApplication::saveStateRequest, wnd, [wnd](QSessionManager& manager) {
                KConfigGui::setSessionConfig(manager.sessionId(), manager.sessionKey());
                wnd->saveSession();
            });
        top->setCentralWidget(wnd);
        // Captions are the program's own: the desktop library sets a display
        // name while it builds the window, which the toolkit would append.
        QApplication::setApplicationDisplayName(QString());
        return wnd;
    };
    if (app.isSessionRestored()) {
        for (int n = 1; KMainWindow::canBeRestored(n); ++n) {
            MainWnd* wnd = makeWindow();
            top->restore(n);
            wnd->restoreSettings(KConfigGui::sessionConfig());
        }
    } else {
        MainWnd* wnd = makeWindow();
        wnd->restoreSettings(KSharedConfig::openConfig().data());
        top->show();
    }
    return app.exec();
}
