// Dialogs: initFrame, AutoFocus, the message box and the focus stack of the
// application object.  The focus cases also run on a real display (the
// Xvfb script test runs this program with QT_QPA_PLATFORM=xcb).
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTimer>
#include <QtTest/QTest>

#include <memory>
#include <string>

#include "toolkit_env.h"
#include "xApplication.h"
#include "xDialog.h"
#include "xMessageBox.h"
#include "xProgressBar.h"
#include "xResources.h"

namespace {
// The class name is the instance name with its first letter raised, so initdialog gets the class
// Initdialog. The resource database is shared by the whole test program, so the tests use
// different names to keep one dialog's settings from another.
xWidgetResInfo dialogPath(const std::string& name) {
    std::string cls = name;
    cls[0] = char(std::toupper(cls[0]));
    return xWidgetResInfo(&xWidgetResInfo::root(), name.c_str(), cls.c_str());
}

// A dialog whose AutoFocus resource is on.
xWidgetResInfo focusPath(const std::string& name) {
    xWidgetResInfo path = dialogPath(name);
    testResources().put(&path, "autoFocus", "true");
    return path;
}
} // namespace

TEST(Dialog, InitFrameSizesFrameAndDialog) {
    testApp();
    xWidgetResInfo path = dialogPath("initdialog");
    xDialog d(&path);
    auto* label = new QWidget(d.mainFrame());
    label->resize(200, 20);
    auto* row = new QWidget(d.mainFrame());
    row->resize(80, 30);
    d.addWidget(label);
    d.addWidget(row);
    // With margins and spacing at zero the sizes add up exactly: the width is the larger of 200
    // and 80, the height is 20 + 30 = 50, and the row is stretched to the full 200 at y 20.
    d.setMargins(0, 0);
    d.setWidgetSpacing(0);
    d.initFrame(nullptr);
    EXPECT_EQ(d.mainFrame()->size(), QSize(200, 50));
    EXPECT_EQ(d.size(), QSize(200, 50));
    EXPECT_EQ(row->geometry(), QRect(0, 20, 200, 30));
}

TEST(Dialog, AutoFocusValues) {
    testApp();
    // A missing value means on, an empty one off; t, True and TRUE count as on, yes and 1 do not.
    const struct {
        const char* value;
        bool want;
    } cases[] = {{nullptr, true}, {"t", true},  {"True", true},   {"TRUE", true},
                 {"yes", false},  {"1", false}, {"false", false}, {"", false}};
    int i = 0;
    for (const auto& c : cases) {
        // A new path for each case, or the value put for one would still be in the database for
        // the next.
        xWidgetResInfo path = dialogPath("afdialog" + std::to_string(i++));
        if (c.value) testResources().put(&path, "autoFocus", c.value);
        xDialog d(&path);
        EXPECT_EQ(d.autoFocus(), c.want) << (c.value ? c.value : "(missing)");
    }
}

TEST(Dialog, FrameAndDialogHandTheFocusOn) {
    testApp();
    xWidgetResInfo path = dialogPath("fieldsdialog");
    xDialog d(&path);
    auto* inner = new xFrame(d.resInfo(), d.mainFrame());
    // The disabled field comes first so that passing it over is put to the test.
    auto* disabled = new QLineEdit(inner);
    disabled->setEnabled(false);
    auto* first = new QLineEdit(inner);
    auto* second = new QLineEdit(inner);
    inner->addWidget(disabled);
    inner->addWidget(first);
    inner->addWidget(second);
    d.addWidget(inner);
    d.initFrame(nullptr);
    EXPECT_EQ(d.mainFrame()->focusPolicy(), Qt::NoFocus);
    d.show();
    // hasFocus() is false in a window that is not active, and activation arrives through the event
    // loop, so it is waited for first.
    ASSERT_TRUE(waitFor([&] { return d.isActiveWindow(); }));
    EXPECT_TRUE(waitFor([&] { return first->hasFocus(); }))
        << "a window opens on its first enabled field";
    // Moves the focus off the first field, so that the check below depends on the frame handing it
    // back.
    second->setFocus();
    inner->setFocus();
    EXPECT_TRUE(first->hasFocus()) << "a frame hands the focus to its first field";
    d.hide();
}

TEST(MessageBox, ButtonAndCaption) {
    testApp();
    int result = -1;
    // message() blocks in its own modal event loop, so the timer is set first and fires inside
    // that loop, where the open box can be looked up and clicked.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<xMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Message");
        EXPECT_EQ(box->resInfo()->instancePath(), "zpel.messagebox");
        ASSERT_EQ(box->buttonRow()->buttons().count(), 1u);
        xPshBtn* yes = box->buttonRow()->buttons().first();
        EXPECT_EQ(yes->text(), "Yes");
        EXPECT_EQ(yes->id(), 1);
        yes->click();
    });
    result = xMessageBox::message(nullptr, "Are you there?");
    EXPECT_EQ(result, 1);

    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<xMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Error");
        xPshBtn* ok = box->buttonRow()->buttons().first();
        EXPECT_EQ(ok->text(), "Dismiss");
        // This button has id 0, yet message() returns 1 below: the click accepts the box, and the
        // result is not the id.
        EXPECT_EQ(ok->id(), 0);
        ok->click();
    });
    EXPECT_EQ(xMessageBox::message("Error", "It failed", "Dismiss"), 1);

    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    EXPECT_EQ(xMessageBox::message("Warning:", "closed"), 0) << "closing rejects";
}

TEST(MessageBox, KeysAnswer) {
    testApp();
    const struct {
        Qt::Key key;
        int want;
    } keys[] = {{Qt::Key_Return, 1}, {Qt::Key_Enter, 1}, {Qt::Key_Escape, 0}};
    for (const auto& k : keys) {
        // The lambda may hold k by reference because message() returns before the loop moves on to
        // the next key.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            // The wait runs events from within the timer's handler while message() is still
            // blocked, so the box can become active before the key is sent.
            ASSERT_TRUE(waitFor([&] { return box->isActiveWindow(); }));
            QTest::keyClick(box, k.key);
        });
        EXPECT_EQ(xMessageBox::message("Keys", "press"), k.want) << k.key;
    }
}

// The application's style draws the menu bar's extension arrow from its
// own reading of Qt's pictures: the same sizes and pixels as Fusion's, in
// either direction.
TEST(Style, ExtensionArrowsAreFusionsOwn) {
    testApp();
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    ASSERT_TRUE(fusion);
    for (const auto which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton})
        for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QStyleOption option;
            option.direction = direction;
            const QIcon ours = QApplication::style()->standardIcon(which, &option);
            const QIcon theirs = fusion->standardIcon(which, &option);
            const QString what = QStringLiteral("icon %1, direction %2").arg(which).arg(direction);
            ASSERT_EQ(ours.availableSizes(), theirs.availableSizes()) << what.toStdString();
            ASSERT_FALSE(ours.availableSizes().isEmpty()) << what.toStdString();
            for (const QSize size : theirs.availableSizes())
                EXPECT_EQ(ours.pixmap(size).toImage(), theirs.pixmap(size).toImage())
                    << what.toStdString() << " at " << size.width() << "x" << size.height();
        }
}

TEST(FocusStack, HandsTheFocusBackAlongTheStack) {
    xApplication& app = testApp();
    xWidgetResInfo pa = focusPath("stacka"), pb = focusPath("stackb");
    xDialog a(&pa), b(&pb);
    a.setWindowTitle("Stack A");
    b.setWindowTitle("Stack B");
    a.initFrame(nullptr);
    b.initFrame(nullptr);
    a.show();
    // Index 0 is the top of the stack; value(0) gives null while the list is empty, where at(0)
    // would assert.
    ASSERT_TRUE(waitFor([&] { return app.activeWindows().value(0) == &a; }))
        << "grabFocus pushes the dialog once it is visible";
    ASSERT_TRUE(waitFor([&] { return a.isActiveWindow(); }));
    b.show();
    ASSERT_TRUE(waitFor([&] { return app.activeWindows().value(0) == &b; }));
    ASSERT_TRUE(waitFor([&] { return b.isActiveWindow(); }));
    b.hide();
    // Checked without a wait: hiding pops the dialog within the call, while the activation of A
    // needs events.
    EXPECT_EQ(app.activeWindows(), QList<QWidget*>{&a});
    EXPECT_TRUE(waitFor([&] { return a.isActiveWindow(); })) << "hiding B activates A";
    a.hide();
    EXPECT_TRUE(app.activeWindows().isEmpty());
    app.restoreActiveWindow();
    EXPECT_TRUE(app.activeWindows().isEmpty()) << "popping an empty stack does nothing";
}

TEST(FocusStack, OnlyADialogThatPushedItselfPops) {
    xApplication& app = testApp();
    xWidgetResInfo pa = focusPath("popa"), pb = focusPath("popb");
    xDialog a(&pa);
    a.show();
    ASSERT_TRUE(waitFor([&] { return app.activeWindows().value(0) == &a; }));
    {
        xDialog b(&pb);
        // The push waits for a timer, and no events run between these two calls, so b hides
        // without being on the stack; a pop here would take a's entry away.
        b.show();
        b.hide(); // before its focus timer ran
        EXPECT_EQ(app.activeWindows(), QList<QWidget*>{&a});
        b.show();
        ASSERT_TRUE(waitFor([&] { return app.activeWindows().value(0) == &b; }));
    } // destroyed while shown
    EXPECT_EQ(app.activeWindows(), QList<QWidget*>{&a}) << "a destroyed window leaves the stack";
    {
        // A plain widget put on the stack by hand must leave it too, so the removal cannot rest on
        // a dialog's own hide or destructor.
        auto* plain = new QWidget;
        app.setActiveWindow(plain);
        delete plain;
    }
    EXPECT_EQ(app.activeWindows(), QList<QWidget*>{&a});
    a.hide();
    EXPECT_TRUE(app.activeWindows().isEmpty());
}

TEST(ProgressBar, PathAndSteps) {
    testApp();
    // The caller gives the parent path and the maximum; the name input and class Input come from
    // the bar itself.
    xProgressBar bar(&xWidgetResInfo::root(), 250, nullptr);
    EXPECT_EQ(bar.resInfo()->instancePath(), "zpel.input");
    EXPECT_EQ(bar.resInfo()->classPath(), "ZPEL.Input");
    EXPECT_EQ(bar.maximum(), 250);
}
