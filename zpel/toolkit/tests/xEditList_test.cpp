// The edit list: splitting into items (blank or other separators, sorted,
// unique, no empty items), Return and choosing, Up and Down.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QtTest/QTest>

#include <string>

#include "test_widgets.h"
#include "toolkit_env.h"
#include "xEditList.h"

namespace {
std::string items(const xEditList& l) {
    return editListItems(l);
}
} // namespace

TEST(EditList, Splitting) {
    testApp();
    // With a comma, blanks inside an item stay, as in "a b", but those around it are stripped, and
    // empty pieces are dropped. With a blank as separator insertItems also splits at tabs and
    // newlines, while insertItemsSort splits at the blank alone, so "b\ta" stays one item.
    const struct {
        bool unique, sorted;
        char sep;
        const char* text;
        const char* want;
    } cases[] = {
        {true, false, ' ', "ann bob ann", "[ann][bob]"},
        {false, false, ' ', "ann bob ann", "[ann][bob][ann]"},
        {false, false, ' ', "ann\tbob\n  cy ", "[ann][bob][cy]"},
        {false, false, ',', "a, b", "[a][b]"},
        {false, false, ',', "a b,c", "[a b][c]"},
        {false, false, ' ', "", ""},
        {false, false, ',', "a,,b,", "[a][b]"},
        {false, true, ',', "pear, apple,fig", "[apple][fig][pear]"},
        {false, true, ' ', "b\ta c", "[b\ta][c]"},
        {true, true, ',', "b,a,b", "[a][b]"},
    };
    for (const auto& c : cases) {
        // Uniqueness is fixed when the list is made, so each case builds a new one; with it on,
        // "ann bob ann" keeps two items.
        xEditList list(&xWidgetResInfo::root(), nullptr, nullptr, 10, 20, c.unique);
        if (c.sorted)
            list.insertItemsSort(c.text, c.sep);
        else
            list.insertItems(c.text, c.sep, -1);
        EXPECT_EQ(items(list), c.want) << c.text;
    }
}

TEST(EditList, ReturnChooseAndKeys) {
    testApp();
    xEditList list(&xWidgetResInfo::root(), nullptr, nullptr, 10, 20, true);
    list.insertItems("#one #two #three", ' ');
    EXPECT_EQ(list.findItem("#two"), 1);
    EXPECT_EQ(list.findItem("#four"), -1);
    EXPECT_LT(list.lineEdit()->y(), list.listBox()->y()) << "the line sits on top";
    std::vector<std::string> got;
    // Copies the text into a string, since the pointer belongs to the sender and the entries are
    // compared after the signals have ended.
    QObject::connect(&list, &xEditList::gotEntry, [&](const char* t) { got.push_back(t); });

    list.setCurrentItem(1);
    // Emitting the signal directly tests the list's answer to Return without sending a key. The
    // field is empty here, so item 1 is taken.
    emit list.lineEdit()->edit()->returnPressed();
    list.setText("#typed");
    emit list.lineEdit()->edit()->returnPressed();
    emit list.listBox()->selected(2);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], "#two") << "an empty field takes the current item";
    EXPECT_EQ(got[1], "#typed") << "a typed text wins over the current item";
    EXPECT_EQ(got[2], "#three");

    QTest::keyClick(list.lineEdit()->edit(), Qt::Key_Down);
    EXPECT_EQ(list.currentItem(), 2) << "Down on the last item leaves it current";
    // Puts text in the field so that moving up to item 1 has something to clear.
    list.setText("x");
    QTest::keyClick(list.lineEdit()->edit(), Qt::Key_Up);
    EXPECT_EQ(list.currentItem(), 1);
    EXPECT_STREQ(list.text(), "") << "a new current item empties the field";
    // Up on the first item stays at 0 rather than wrapping round or giving -1.
    list.setCurrentItem(0);
    QTest::keyClick(list.lineEdit()->edit(), Qt::Key_Up);
    EXPECT_EQ(list.currentItem(), 0);
}
