// The server dialog's results: Cancel 0, Disconnect 2 (port untouched),
// Connect through "Server Connect" 1 with its port and its Server line as
// edited, Cancel there keeping the dialog open; the start-up file under the
// "path" resource; and the connect dialog's port list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <string>

#include "modal_answer.h"
#include "scratch_dir.h"
#include "toolkit_env.h"
#include "xResources.h"
#include "xServerQuery.h"

namespace {
zarntest::ScratchDir& serverDir() {
    static zarntest::ScratchDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        std::ofstream(dir / ".servers") << "Net:Land::Town:irc.one:6667,6668\n"
                                           "Net:Land::Ville:irc.two:7000\n";
        testResources().put(&xWidgetResInfo::root(), "serverdialog.path", dir.path().c_str());
    }
    return dir;
}
} // namespace

TEST(ServerQuery, Results) {
    testApp();
    serverDir();
    xServerQuery q(&xWidgetResInfo::root(), nullptr, "Server Selection");
    EXPECT_EQ(q.windowTitle(), "Server Selection");
    ASSERT_EQ(q.table()->count(), 2);

    {
        ModalAnswer steps;
        steps.add(otherDialog, [&q](QWidget* w) {
            EXPECT_EQ(w, &q);
            click(q.buttons(), 0);
        });
        EXPECT_EQ(q.exec(), 0);
    }
    {
        ModalAnswer steps;
        steps.add(otherDialog, [&q](QWidget*) { click(q.buttons(), 2); });
        EXPECT_EQ(q.exec(), 2);
        EXPECT_EQ(q.port(), "");
    }
    {
        // Connect, Cancel in "Server Connect" (the dialog stays), then
        // Connect again with the second row, another port and host.
        ModalAnswer steps;
        steps.add(otherDialog, [&q](QWidget*) { click(q.buttons(), 1); });
        steps.add(connectDialog, [&q](QWidget* w) {
            auto* c = qobject_cast<zPelConnectDialog*>(w);
            ASSERT_TRUE(c);
            EXPECT_EQ(c->windowTitle(), "Server Connect");
            EXPECT_EQ(c->serverLine()->edit()->rawText(), "irc.one");
            EXPECT_EQ(c->ports()->count(), 2);
            click(c->buttons(), 0);
        });
        // Back in the server dialog, which is still running.
        steps.add(otherDialog, [&q](QWidget*) {
            q.table()->highlightNext();
            q.gotReturn();
        });
        steps.add(connectDialog, [](QWidget* w) {
            auto* c = qobject_cast<zPelConnectDialog*>(w);
            ASSERT_TRUE(c);
            EXPECT_EQ(c->port(), "7000");
            c->ports()->setEditText("7001");
            c->serverLine()->setText("irc.other");
            click(c->buttons(), 1);
        });
        EXPECT_EQ(q.exec(), 1);
        EXPECT_EQ(q.port(), "7001");
        EXPECT_EQ(q.server(), "irc.other");
    }
}

TEST(ConnectDialog, Ports) {
    testApp();
    const struct {
        const char* ports;
        const char* items;
    } cases[] = {{"6667,6668,7000", "[6667][6668][7000]"},
                 {"6667,", "[6667]"},
                 {",6667", "[][6667]"},
                 {"", ""}};
    for (const auto& c : cases) {
        zPelServerEntry e("G", "C", "", "T", "host", c.ports);
        zPelConnectDialog d(&xWidgetResInfo::root(), nullptr, "connect", "Server Connect", &e);
        std::string items;
        for (int i = 0; i < d.ports()->count(); ++i)
            items += "[" + d.ports()->itemText(i).toStdString() + "]";
        EXPECT_EQ(items, c.items) << c.ports;
    }
    zPelServerEntry e("G", "C", "", "T", "host", "6667,6668");
    zPelConnectDialog d(&xWidgetResInfo::root(), nullptr, "connect", "Server Connect", &e);
    EXPECT_EQ(d.port(), "6667");
    d.ports()->setEditText("6669");
    EXPECT_EQ(d.port(), "6669");
    QSignalSpy done(&d, &zPelConnectDialog::completed);
    d.show();
    d.gotButton(0);
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).toInt(), 0);
    EXPECT_EQ(d.result(), 0);
    zPelConnectDialog empty(&xWidgetResInfo::root(), nullptr, "connect", "Server Connect", nullptr);
    EXPECT_EQ(empty.ports()->count(), 0);
    EXPECT_EQ(empty.server(), "");
}

// A login without the mouse: Home and End in the first mask field move in
// the list, and Return in "Server Connect" connects.
TEST(ServerQuery, KeyboardOnly) {
    testApp();
    serverDir();
    xServerQuery q(&xWidgetResInfo::root(), nullptr, "Server Selection");
    q.show();
    q.activateWindow();
    ASSERT_TRUE(waitFor([&] { return q.isActiveWindow(); }));
    QLineEdit* mask = q.table()->findChildren<QLineEdit*>().value(0);
    ASSERT_TRUE(mask);
    mask->setFocus();
    QTest::keyClick(mask, Qt::Key_End);
    EXPECT_EQ(q.table()->selectedRow(), 1);
    QTest::keyClick(mask, Qt::Key_Home);
    EXPECT_EQ(q.table()->selectedRow(), 0);
    q.hide();

    zPelServerEntry e("G", "C", "", "T", "host", "6667");
    zPelConnectDialog d(&xWidgetResInfo::root(), nullptr, "connect", "Server Connect", &e);
    QSignalSpy done(&d, &zPelConnectDialog::completed);
    d.show();
    QTest::keyClick(d.serverLine()->edit(), Qt::Key_Return);
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).toInt(), 1);
}
