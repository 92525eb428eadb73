// The configurable keys: every default key of the table on its action, and
// real key presses reaching the slot of their binding.
#include "keyBindings.h"
#include "testApplication.h"

#include <KActionCollection>
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// The bindings are expected to find their slots here by name, which needs Q_OBJECT and the moc
// file included at the end. toggleTVonlySLOT is present so that a stray call from the T key would
// be counted.
class receiver : public QObject {
    Q_OBJECT
  public:
    // Reading a slot that was not called adds it with 0, so the checks need no lookup first.
    std::map<std::string, int> calls;
  public slots:
    void showInfoSLOT() { ++calls["showInfoSLOT"]; }
    void toggleTVonlySLOT() { ++calls["toggleTVonlySLOT"]; }
    void channelDownSLOT() { ++calls["channelDownSLOT"]; }
    void audioL2SLOT() { ++calls["audioL2SLOT"]; }
};

TEST(KeyBindings, DefaultKeysAndTheOneKeyOfShowInfo) {
    ensureApp();
    receiver r;
    // The receiver is the collection's parent and must be declared before it: the collection is
    // then destroyed first and leaves its parent, which would otherwise try to delete an object on
    // the stack.
    KActionCollection actions(&r);
    insertKeyBindings(actions, &r);
    const std::map<QString, QString> keys{
        {"program up", "Up"},    {"volume down", "Left"},       {"add new program", "Ctrl+A"},
        {"audio auto", "Alt+A"}, {"audio language 1", "Alt+1"}, {"exit", "Q"},
        {"show info", "T"},      {"toggle all Menus", ""},
    };
    for (const auto& [name, key] : keys) {
        QAction* a = actions.action(name);
        ASSERT_NE(a, nullptr) << qPrintable(name);
        EXPECT_EQ(a->shortcut().toString(), key) << qPrintable(name);
    }
    EXPECT_EQ(actions.action("audio auto")->text(), "audi auto");
    // Two enabled actions on the same key in one window are ambiguous to Qt, and neither would be
    // triggered, so T may belong to one action only.
    int withT = 0;
    for (QAction* a : actions.actions())
        withT += a->shortcut() == QKeySequence("T");
    EXPECT_EQ(withT, 1);
    EXPECT_EQ(actions.actions().size(), int(keyBindingTable().size()));
}

TEST(KeyBindings, KeyPressesReachTheirSlots) {
    ensureApp();
    receiver r;
    QWidget window;
    KActionCollection actions(&r);
    insertKeyBindings(actions, &r);
    // Shortcuts work only for actions attached to a widget, and only while its window is active,
    // hence the wait before the first key.
    actions.addAssociatedWidget(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_T);
    QTest::keyClick(&window, Qt::Key_Up);
    QTest::keyClick(&window, Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(r.calls["showInfoSLOT"], 1);
    EXPECT_EQ(r.calls["toggleTVonlySLOT"], 0);
    EXPECT_EQ(r.calls["channelDownSLOT"], 1);
    EXPECT_EQ(r.calls["audioL2SLOT"], 1);
}

} // namespace

#include "keyBindings_test.moc"
