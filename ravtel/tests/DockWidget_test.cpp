// The panel icon's slots called directly: docking twice, undocking when
// not docked, the hide announced before it happens and the window back at
// its place, and the menu's first entry naming what it will do.
#include "DockWidget.h"
#include "testApplication.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

QStringList warned;
void collect(QtMsgType t, const QMessageLogContext&, const QString& text) {
    if (t == QtWarningMsg) warned << text;
}

TEST(Dock, HidesAndShowsTheMainWindowAtItsPlace) {
    ensureApp();
    QWidget window;
    window.setGeometry(40, 50, 200, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    DockWidget dock(&window, "dockw");
    EXPECT_FALSE(dock.isDocked());
    dock.undock(); // not docked: nothing
    warned.clear();
    qInstallMessageHandler(collect);
    dock.dock();
    dock.dock();
    qInstallMessageHandler(nullptr);
    EXPECT_TRUE(dock.isDocked());
    // The session has no tray: said once, however often the icon is asked for.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        EXPECT_EQ(warned.filter("no system tray").size(), 1) << warned.join("|").toStdString();
    }

    std::vector<std::pair<bool, bool>> seen; // (announced state, visible then)
    QObject::connect(&dock, &DockWidget::toggleDockMasterStateSIGNAL, [&](bool shown) {
        seen.push_back({shown, window.isVisible()});
    });
    QPoint at = window.mapToGlobal(QPoint(0, 0));
    emit dock.menu()->aboutToShow();
    EXPECT_EQ(dock.firstEntryText(), "Minimize");
    dock.toggle_window_state();
    EXPECT_FALSE(window.isVisible());
    emit dock.menu()->aboutToShow();
    EXPECT_EQ(dock.firstEntryText(), "Restore");
    dock.toggle_window_state();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QElapsedTimer t;
    t.start();
    while (window.mapToGlobal(QPoint(0, 0)) != at && t.elapsed() < 3000)
        qApp->processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(window.mapToGlobal(QPoint(0, 0)), at);
    EXPECT_EQ(window.size(), QSize(200, 150));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(false, true)); // announced before the hide
    EXPECT_EQ(seen[1], std::make_pair(true, false));
    dock.undock();
    EXPECT_FALSE(dock.isDocked());
}

TEST(Dock, QuitFromItsMenu) {
    ensureApp();
    DockWidget dock(nullptr, "dockw");
    dock.dock();
    int quits = 0;
    QObject::connect(&dock, &DockWidget::quit_clicked, [&] { ++quits; });
    dock.menu()->actions().at(1)->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(dock.menu()->actions().at(1)->text(), "Quit");
    dock.toggle_window_state(); // without a main window: nothing
}

} // namespace
