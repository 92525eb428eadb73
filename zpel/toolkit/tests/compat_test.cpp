// The Qt 5 layer: byte/text conversion, the owning sorted list, the
// list-box and scroll-bar adapters and the virtual hooks.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <memory>
#include <string>

#include "compat/xPtrList.h"
#include "compat/xQListBox.h"
#include "compat/xQScrollBar.h"
#include "compat/xText.h"
#include "compat/xWidgetHooks.h"
#include "toolkit_env.h"

// Checks the adapters on widgets that are never shown, reading results back through public calls
// and counting signals with spies. The tests that build a widget call testApp() first, because Qt
// needs the application object before the first QWidget; the conversion and pointer-list tests do
// without it. Within a test the steps build on each other, so expected indexes and counts depend
// on the lines before them.
TEST(Compat, TextConversion) {
    EXPECT_EQ(xToDisplay(QByteArray("gr\xc3\xbc\xc3\x9f")), QString::fromUtf8("grüß"));
    EXPECT_EQ(xToDisplay(QByteArray("gr\xfc\xdf")), QString::fromLatin1("gr\xfc\xdf"))
        << "bytes that are no UTF-8 are Latin-1";
    EXPECT_TRUE(xToDisplay(QByteArray()).isNull());
    EXPECT_FALSE(xToDisplay(QByteArray("")).isNull());
    EXPECT_EQ(xFromDisplay(QString::fromUtf8("grüß")), QByteArray("gr\xc3\xbc\xc3\x9f"));
}

TEST(Compat, PtrListOwnsAndSorts) {
    struct Item {
        int key;
        int* alive;
        ~Item() { --*alive; }
    };
    int alive = 0;
    // Counts the item up here while the destructor counts it down, so alive tells how many items
    // still exist.
    auto make = [&](int k) {
        ++alive;
        return new Item{k, &alive};
    };
    {
        xPtrList<Item> list;
        list.setAutoDelete(true);
        auto less = [](const Item& a, const Item& b) { return a.key < b.key; };
        Item* firstTwo = make(2);
        // Sorting by key gives 1, 2, 2, 5, 9; the 2 made last goes ahead of firstTwo, which ends
        // at index 2.
        for (Item* i : {make(5), firstTwo, make(9), make(2), make(1)})
            list.inSort(i, less);
        std::string keys;
        for (Item* i : list)
            keys += std::to_string(i->key);
        EXPECT_EQ(keys, "12259");
        EXPECT_EQ(list.at(2), firstTwo) << "an equal entry goes in front of the first equal one";
        Item* nine = list.last();
        EXPECT_TRUE(list.take(nine));
        EXPECT_EQ(alive, 5) << "take never deletes";
        // take() left the item to the caller, so it is deleted here; with the remove() below the
        // count goes from 5 to 3.
        delete nine;
        list.remove(list.first());
        EXPECT_EQ(alive, 3);
        list.insertBefore(make(7), nullptr);
        EXPECT_EQ(list.last()->key, 7) << "an unknown sibling appends";
    }
    EXPECT_EQ(alive, 0) << "an owning list deletes the rest";
}

TEST(Compat, ListBoxAdapter) {
    testApp();
    xQListBox box;
    for (const char* t : {"pear", "apple", "fig", "apple"})
        box.inSort(t);
    // Index 0 puts the empty text ahead of apple, apple, fig, pear, which moves pear to index 4.
    box.insertItem("", 0);
    ASSERT_EQ(box.count(), 5);
    EXPECT_EQ(box.text(0), QByteArray(""));
    EXPECT_EQ(box.text(1), QByteArray("apple"));
    EXPECT_EQ(box.text(4), QByteArray("pear"));
    EXPECT_TRUE(box.text(9).isNull());
    box.insertItem("caf\xe9");
    EXPECT_EQ(box.text(5), QByteArray("caf\xe9")) << "items stay bytes";
    EXPECT_EQ(box.shownText(5), QString::fromLatin1("caf\xe9"));
    box.insertItem("raw", -1, "shown");
    EXPECT_EQ(box.text(6), QByteArray("raw"));
    EXPECT_EQ(box.shownText(6), QString("shown")) << "a text of its own is drawn";
    box.removeItem(6);

    QSignalSpy highlighted(&box, &xQListBox::highlighted);
    QSignalSpy selected(&box, &xQListBox::selected);
    box.setCurrentItem(3);
    ASSERT_EQ(highlighted.count(), 1);
    EXPECT_EQ(highlighted.at(0).at(0).toInt(), 3);
    QTest::keyClick(&box, Qt::Key_Return);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 3);
    // The current item stays on its name while others come and go above it.
    box.inSort("aaa");
    // "aaa" goes in at index 1, between the empty text and the first apple, so fig moves from 3 to
    // 4 without a new setCurrentItem call.
    EXPECT_EQ(box.currentItem(), 4);
    EXPECT_EQ(box.text(box.currentItem()), QByteArray("fig"));
    box.removeItem(0);
    EXPECT_EQ(box.text(box.currentItem()), QByteArray("fig"));
    // Removes fig itself, the current item: seven items after the insert, six after the first
    // removal, five now.
    box.removeItem(3);
    EXPECT_EQ(box.count(), 5);
    box.clear();
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.currentItem(), -1);
}

TEST(Compat, ScrollBarSignalsTheSteps) {
    testApp();
    xQScrollBar bar(Qt::Vertical);
    bar.setRange(0, 100);
    bar.setSteps(1, 10);
    QSignalSpy prevLine(&bar, &xQScrollBar::prevLine), nextLine(&bar, &xQScrollBar::nextLine),
        prevPage(&bar, &xQScrollBar::prevPage), nextPage(&bar, &xQScrollBar::nextPage);
    // The value runs 0, 1, 11, 1, 0 with line step 1 and page step 10, staying inside the range.
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar.triggerAction(QAbstractSlider::SliderPageStepSub);
    bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(nextLine.count() + nextPage.count() + prevPage.count() + prevLine.count(), 4);
    EXPECT_EQ(nextPage.count(), 1);
    EXPECT_EQ(bar.pageStep(), 10);
}

TEST(Compat, HooksReachTheOverride) {
    testApp();
    struct Sized : xHooked<QWidget> {
        int calls = 0;
        void resize(int w, int h) override {
            ++calls;
            // The class-qualified call goes straight to the base version; an unqualified call
            // would enter this override again without end. The extra 1 in each direction turns 10
            // by 20 into 11 by 21, which shows that the override ran.
            xHooked<QWidget>::resize(w + 1, h + 1);
        }
    } hooked;
    QWidget plain;
    xResize(&hooked, 10, 20);
    xResize(&plain, 10, 20);
    EXPECT_EQ(hooked.calls, 1);
    EXPECT_EQ(hooked.size(), QSize(11, 21));
    EXPECT_EQ(plain.size(), QSize(10, 20));
}
