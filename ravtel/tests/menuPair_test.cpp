// Menu pairs: both copies carry the same items, marks and enabled states;
// an item's id reaches the id slot from either copy.
#include "menuPair.h"
#include "testApplication.h"

#include <QAction>
#include <QApplication>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Offers one slot without an argument and one that takes the item's id, the two ways a menu item
// can report. Slots are given to the menus by name, so they need Q_OBJECT.
class menuReceiver : public QObject {
    Q_OBJECT
  public:
    int snaps = 0;
    std::vector<int> sizes;
  public slots:
    void screenShotSLOT() { ++snaps; }
    void sizemenuSLOT(int n) { sizes.push_back(n); }
};

TEST(MenuPair, BothCopiesActAndShowTheSameState) {
    ensureApp();
    menuReceiver r;
    menuPair file;
    itemPair snap = file.insertItem("&Snapshot", &r, "screenShotSLOT");
    file.insertSeparator();
    itemPair plain = file.insertItem("&Plain");
    // The separator counts as an action, which puts Plain at index 2 in both copies.
    ASSERT_EQ(file.bar()->actions().size(), 3);
    ASSERT_EQ(file.context()->actions().size(), 3);
    EXPECT_TRUE(file.context()->actions()[1]->isSeparator());
    EXPECT_EQ(file.context()->actions()[2]->text(), "&Plain");

    snap.bar->trigger();
    snap.context->trigger();
    // Plain was inserted without a receiver, so its trigger reaches nothing and the count stays at
    // the two snapshots.
    plain.bar->trigger();
    EXPECT_EQ(r.snaps, 2);

    snap.setChecked(true);
    EXPECT_TRUE(snap.bar->isChecked() && snap.context->isChecked());
    snap.context->setChecked(false); // the menu-bar copy is the one asked
    EXPECT_TRUE(snap.isChecked());
    snap.setEnabled(false);
    EXPECT_FALSE(snap.bar->isEnabled() || snap.context->isEnabled());
}

// The rows have no slot of their own, only the id in the last argument. The id slot is set after
// they were inserted and must still serve them: row 2 from the bar and row 0 from the context menu
// arrive in that order.
TEST(MenuPair, SizeRowsDeliverTheirNumberAndSubmenusNest) {
    ensureApp();
    menuReceiver r;
    menuPair tv, sizes;
    for (int row = 0; row < 3; ++row)
        sizes.insertItem(QString("size %1").arg(row), nullptr, nullptr, row);
    sizes.setIdSlot(&r, "sizemenuSLOT");
    itemPair sub = tv.insertSubmenu("&Size", sizes);
    // Each copy of the submenu item opens the matching copy of the nested pair.
    EXPECT_EQ(sub.bar->menu(), sizes.bar());
    EXPECT_EQ(sub.context->menu(), sizes.context());
    EXPECT_EQ(sub.context->text(), "&Size");
    sizes.bar()->actions()[2]->trigger();
    sizes.context()->actions()[0]->trigger();
    EXPECT_EQ(r.sizes, (std::vector<int>{2, 0}));
}

} // namespace

#include "menuPair_test.moc"
