// The program box over a list of four programs: numbering after rebuilds,
// moves by button and by dragging, the ends, and the edit request.
#include "channel.h"
#include "rcfile.h"
#include "telvListBox.h"
#include "telvTVChannelWidget.h"
#include "telvWidget.h"
#include "testApplication.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Holds a program box filled with A, B, C and D. The box works on the fixture's own list, so tests
// read the result of a move from list and the display from box().view().
class ProgramBox : public testing::Test {
  protected:
    void SetUp() override {
        ensureApp();
        boxPtr = std::make_unique<telvTVChannelWidget>(nullptr, "telvTVChannel", &settings);
        fill();
    }
    // Also called in the middle of a test to return to "ABCD" with the first program current. The
    // box is told of the list last, once the records and current are in place.
    void fill() {
        list.clear();
        for (const char* n : {"A", "B", "C", "D"}) {
            auto c = std::make_unique<channel>();
            c->name = n;
            c->channelName = "E5";
            list.append(std::move(c));
        }
        list.current = 0;
        box().newChannelListSLOT(&list);
    }
    QString order() {
        QString s;
        for (auto& c : list.items)
            s += c->name;
        return s;
    }
    // Taken from the laid-out item, in viewport coordinates, which is why the drag and click tests
    // send their events to the viewport and show the box first.
    QPoint rowCentre(int row) {
        telvListBox* l = box().view()->listBox();
        return l->visualItemRect(l->topLevelItem(row)).center();
    }
    // Declared before boxPtr, as settings is, so that the box, which was given pointers to both,
    // is destroyed first.
    channelList list;
    rcfile settings;
    // A move with the left button held, as the window system reports it.
    void drag(QWidget* port, QPoint at) {
        // A move is not caused by a button, hence NoButton as the trigger, while LeftButton in the
        // held state is what marks it as a drag.
        QMouseEvent e(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(port, &e);
    }
    std::unique_ptr<telvTVChannelWidget> boxPtr;
    telvTVChannelWidget& box() { return *boxPtr; }
};

TEST_F(ProgramBox, RowsNumberedInListOrder) {
    ASSERT_EQ(box().view()->rows(), 4);
    for (int i = 0; i < 4; ++i) {
        // The number is padded to two places, so row 0 shows " 0".
        EXPECT_EQ(box().view()->text(i, 0), QString::asprintf("%2d", i));
        EXPECT_EQ(list.items[static_cast<size_t>(i)]->number, i);
    }
    EXPECT_EQ(box().view()->text(2, 1), "C");
    EXPECT_EQ(box().view()->text(2, 2), "E5");
    // An empty list leaves the box on the four programs it had, so this short-lived list does not
    // replace them.
    channelList empty;
    box().newChannelListSLOT(&empty); // ignored
    EXPECT_EQ(box().view()->rows(), 4);
}

// The target is the row after removal: moving 0 to 2 takes A out, leaving BCD, and puts it at
// index 2, giving BCAD. Equal rows and targets outside 0 to 3 change nothing and tune nothing.
TEST_F(ProgramBox, MovesKeepRecordsAndTuneTheMovedOne) {
    const struct {
        int from, to;
        const char* order;
    } cases[] = {{2, 0, "CABD"}, {0, 2, "BCAD"}, {3, 3, "ABCD"}, {0, -1, "ABCD"}, {3, 4, "ABCD"}};
    for (const auto& c : cases) {
        fill();
        // Created after fill(), so that signals sent while the box takes the new list are not
        // counted.
        QSignalSpy tuned(boxPtr.get(), &telvTVChannelWidget::channelSelectedSIGNAL);
        box().moveItemSLOT(c.from, c.to);
        EXPECT_EQ(order(), c.order) << c.from << "->" << c.to;
        bool moves = QString(c.order) != "ABCD";
        EXPECT_EQ(tuned.count(), moves ? 1 : 0) << c.from << "->" << c.to;
        if (moves) {
            EXPECT_EQ(list.current, c.to);
            // The displayed name must follow as well: after 2 to 0, row 0 shows "C".
            EXPECT_EQ(box().view()->text(c.to, 1), QString(c.order[c.to]));
        }
    }
    // "move up" on the first program does nothing.
    list.current = 0;
    box().buttonsSLOT(5);
    EXPECT_EQ(order(), "ABCD");
}

TEST_F(ProgramBox, DragMovesOnlyOntoAnotherRow) {
    box().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(boxPtr.get()));
    QWidget* port = box().view()->listBox()->viewport();
    // Press, move and release within row 1 must leave the order alone, so a slightly shaky click
    // does not move a program.
    QTest::mousePress(port, Qt::LeftButton, {}, rowCentre(1));
    drag(port, rowCentre(1));
    QTest::mouseRelease(port, Qt::LeftButton, {}, rowCentre(1));
    EXPECT_EQ(order(), "ABCD");
    QTest::mousePress(port, Qt::LeftButton, {}, rowCentre(0));
    // The pointer passes over row 1 on its way to row 2. The outcome equals a single move from 0
    // to 2, with current following the program that was dragged.
    drag(port, rowCentre(1));
    drag(port, rowCentre(2));
    QTest::mouseRelease(port, Qt::LeftButton, {}, rowCentre(2));
    EXPECT_EQ(order(), "BCAD");
    EXPECT_EQ(list.current, 2);
}

TEST_F(ProgramBox, ReturnAndDoubleClickAskForEditing) {
    box().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(boxPtr.get()));
    QSignalSpy edit(boxPtr.get(), &telvTVChannelWidget::editChannelSIGNAL);
    QTest::keyClick(box().view()->listBox(), Qt::Key_Return);
    EXPECT_EQ(edit.count(), 1);
    QWidget* port = box().view()->listBox()->viewport();
    // The single click selects a row without asking for editing: the total of 2 is one for Return
    // and one for the double click.
    QTest::mouseClick(port, Qt::LeftButton, {}, rowCentre(1));
    QTest::mouseDClick(port, Qt::LeftButton, {}, rowCentre(1));
    EXPECT_EQ(edit.count(), 2);
}

} // namespace
