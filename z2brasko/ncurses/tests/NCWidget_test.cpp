// The curses widget base without a terminal: tree and focus order, the
// default layout, attributes from the root, lent children and the debug
// lines of operations a widget does not handle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "NCWidget.h"
#include "debugStream.h"
#include "scratch_dir.h"

namespace {
// A root with a dispatcher of its own, as a dialog has.
class Root : public NCWidget {
  public:
    // The null value as id makes nameOf() answer "-" for a root, and the null parent puts it at
    // the top of its own tree.
    Root() : NCWidget(nullptr, ZSLValue(ZSLNull()), nullptr) {}
    // Kept apart from the constructor so that a test can build and activate its tree first.
    void makeDispatcher() { dispatcher = std::make_unique<NCDispatcher>(*this); }
    void setAttributes(chtype normal) { normalAttr = normal; }
    chtype normal() const { return normalAttr; }
};

class Leaf : public NCWidget {
  public:
    Leaf(NCWidget* parent, const char* name) : NCWidget(nullptr, ZSLString(name), parent) {}
    chtype normal() const { return normalAttr; }
};

// A null item, an item that is no widget and a widget with a null id all give "-". The cast of the
// id is unchecked: it holds for Leaf, whose id is always a string.
std::string nameOf(NCDispatchable* item) {
    auto* widget = dynamic_cast<NCWidget*>(item);
    if (!widget || widget->id().isNull()) return "-";
    return static_cast<ZSLStringRep*>(widget->id().rep())->value();
}
} // namespace

TEST(NCWidgetTree, FocusOrderOfNestedBoxes) {
    Root root;
    root.setAttributes(COLOR_PAIR(8));
    // No test deletes its leaves: the parent passed to the constructor takes them over.
    auto* a = new Leaf(&root, "a");
    auto* box = new Leaf(&root, "box");
    auto* b = new Leaf(box, "b");
    new Leaf(box, "c");
    auto* d = new Leaf(&root, "d");
    EXPECT_EQ(root.FirstChild(), a);
    EXPECT_EQ(a->NextSibling(), box);
    EXPECT_EQ(box->NextSibling(), d); // added after every earlier child
    // b sits two levels below the root and Activate() has not run yet, so the colour pair must
    // already have come down through box.
    EXPECT_EQ(b->normal(), COLOR_PAIR(8));

    root.Activate(); // leaves become selectable, the box a frame
    EXPECT_FALSE(box->IsSelectable());
    EXPECT_TRUE(box->framed());
    EXPECT_EQ(box->minSize(), NCSize(1, 10));
    EXPECT_EQ(a->minSize(), NCSize(1, 8));
    root.makeDispatcher();
    root.SetActive(true);
    std::string order;
    // Starting with no active item, five steps give a, b, c, d and then a again. The order is
    // depth first; box is passed over because it is not selectable, and so the root does not show
    // up either.
    for (int i = 0; i < 5; ++i) {
        root.Dispatcher()->Next();
        order += nameOf(root.Dispatcher()->ActiveItem());
    }
    EXPECT_EQ(order, "abcda");
    root.Dispatcher()->Prev();
    EXPECT_EQ(nameOf(root.Dispatcher()->ActiveItem()), "d");
    EXPECT_TRUE(d->IsActive());
    // The links form a ring closed by the root: before it comes the last leaf, and after that leaf
    // the root again.
    EXPECT_EQ(root.PrevDispatchable(), d);
    EXPECT_EQ(d->NextDispatchable(), &root);
}

TEST(NCWidgetTree, ChildrenLentOutliveTheLender) {
    Root borrower;
    // On the heap, so that it can be destroyed while the borrower still lives.
    auto* lender = new Root;
    new Leaf(lender, "x");
    new Leaf(lender, "y");
    new Leaf(&borrower, "own"); // the borrower's own child is deleted
    borrower.GetChildrenFrom(lender);
    ASSERT_EQ(borrower.children().size(), 2u);
    EXPECT_EQ(borrower.FirstChild()->Parent(), &borrower);
    delete lender;
    ASSERT_EQ(borrower.children().size(), 2u);
    // Reads the id of a lent leaf after the lender is gone, which works only if the lender did not
    // delete it.
    EXPECT_EQ(nameOf(borrower.FirstChild()), "x");

    Root other;
    borrower.GiveChildrenTo(&other); // refused: not the lender
    EXPECT_EQ(borrower.children().size(), 2u);
}

TEST(NCWidgetTree, UnhandledOperationsOnlyLog) {
    zarntest::ScratchDir dir("ncwidget");
    std::string log = dir / "dbg";
    // start() reads the variable, so it is set before the first start() and removed before the
    // second, which closes the log for reading.
    setenv("VA_ROVI_DBG", log.c_str(), 1);
    debugStream.start();
    Root root;
    root.setValue(ZSLInteger(5));
    root.setEnabling(true);
    root.GetChildrenFrom(nullptr);
    unsetenv("VA_ROVI_DBG");
    debugStream.start();
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::ostringstream address;
    // The log prints the address of the NCWidget part, which with several base classes may differ
    // from that of the whole object, hence the inner cast.
    address << static_cast<const void*>(static_cast<NCWidget*>(&root));
    std::string form = "NCW{NCWidget" + address.str() + "{WIN(nil)}{msa}}";
    EXPECT_EQ(text.str(), "tdbg+++[ START ] DEBUG is on! =====\n"
                          "setValue \n***UNHANDLED: " +
                              form +
                              " - 5\n"
                              "enable \n***UNHANDLED: " +
                              form +
                              " - 1\n"
                              "GetChildrenFrom \n***UNHANDLED: other == (nil)\n");
}
