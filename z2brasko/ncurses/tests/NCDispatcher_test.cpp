// Focus order and key bubbling over a tree of plain test items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DispatchTestTree.h"

using namespace dispatchtest;

TEST(NCDispatcherFocus, ForwardsAndBackwards) {
    Dialog dialog;
    std::string forwards, backwards;
    for (int i = 0; i < 5; ++i) {
        dialog.dispatcher->Next();
        forwards += dialog.active();
    }
    EXPECT_EQ(forwards, "abcda");
    Dialog other;
    for (int i = 0; i < 5; ++i) {
        other.dispatcher->Prev();
        backwards += other.active();
    }
    EXPECT_EQ(backwards, "dcbad");
    EXPECT_TRUE(dialog.a->IsActive());
    EXPECT_FALSE(dialog.d->IsActive());
}

TEST(NCDispatcherFocus, EdgeCases) {
    Dialog none("");
    none.dispatcher->Next();
    none.dispatcher->Prev();
    EXPECT_EQ(none.active(), "none");
    EXPECT_FALSE(none.dispatcher->ActivateItem(none.b)); // not selectable: refused

    Dialog single("c");
    single.dispatcher->Next();
    ASSERT_EQ(single.active(), "c");
    int redraws = single.c->redraws;
    single.dispatcher->Next();
    EXPECT_EQ(single.active(), "c");
    EXPECT_EQ(single.c->redraws, redraws); // nothing drawn anew
    single.c->SetActive(false);            // the only one: nobody has the focus
    EXPECT_EQ(single.active(), "none");
    EXPECT_FALSE(single.c->IsActive());

    // Deactivating the active item passes the focus on.
    Dialog pass;
    pass.b->SetActive(true);
    pass.b->SetActive(false);
    EXPECT_EQ(pass.active(), "c");

    // Deactivating an item that looks active but is not the active one is
    // repaired: it becomes the active one, then passes the focus on.
    Dialog repaired;
    repaired.a->SetActive(true);
    repaired.b->setActiveRaw(true);
    repaired.b->SetActive(false);
    EXPECT_EQ(repaired.active(), "c");
    EXPECT_FALSE(repaired.a->IsActive());

    // Focus given to an item that was not selectable makes it selectable.
    Dialog given("a");
    given.d->SetActive(true);
    EXPECT_TRUE(given.d->IsSelectable());
    EXPECT_EQ(given.active(), "d");

    // An inactive dialog keeps its item but shows it inactive.
    given.root->SetActive(false);
    EXPECT_EQ(given.active(), "d");
    EXPECT_FALSE(given.d->IsActive());
    given.root->SetActive(true);
    EXPECT_TRUE(given.d->IsActive());
}

TEST(NCDispatcherKeys, UnusedKeysBubbleUpToTheDialog) {
    Dialog dialog;
    dialog.c->SetActive(true);
    int key = 'x';
    EXPECT_FALSE(dialog.dispatcher->Dispatch(key));
    // c changed the key; its parents see the changed one.
    EXPECT_EQ(dialog.c->seen, std::vector<int>{'x'});
    EXPECT_EQ(dialog.box->seen, std::vector<int>{'y'});
    EXPECT_EQ(dialog.root->seen, std::vector<int>{'y'});
    EXPECT_TRUE(dialog.a->seen.empty());

    dialog.box->usedKey = 'k';
    key = 'k';
    EXPECT_TRUE(dialog.dispatcher->Dispatch(key));
    EXPECT_EQ(dialog.root->seen.size(), 1u); // stopped at the box

    // An inactive dialog hands the key to itself only.
    dialog.root->SetActive(false);
    key = 'q';
    dialog.dispatcher->Dispatch(key);
    EXPECT_EQ(dialog.root->seen.back(), 'q');
    EXPECT_EQ(dialog.c->seen.size(), 2u);
}
