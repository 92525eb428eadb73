// The text window offscreen: the ring, scroll-follow, resizing, the colours
// drawn on an image and the words a double-click finds.
#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>

#include <cstring>

#include "toolkit_env.h"
#include "xApplication.h"
#include "xMaxCharWidth.h"
#include "xMultiLineFrame.h"

namespace {

// Five slots hold at most four lines: after "a" to "e" the "a" is gone and "b" is the oldest.
TEST(xMultiLineBuf, RingKeepsOneSlotFree) {
    xMultiLineBuf ring(5);
    int index = -1, count = -1;
    // On an empty ring only the reported index and count are checked, as there is no line to look
    // at.
    ring.fromNewest(0, &index, &count);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(count, 0);
    for (const char* s : {"a", "b", "c"})
        ring.putString(s);
    // The count includes the line returned, so the newest gives 1 and the oldest of three gives 3.
    // Offsets outside the ring are clamped: -3 yields the newest line and 9 the oldest.
    EXPECT_EQ(*ring.fromNewest(0, &index, &count), "c");
    EXPECT_EQ(index, 2);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(*ring.fromNewest(-3, &index, &count), "c");
    EXPECT_EQ(*ring.fromNewest(9, &index, &count), "a");
    EXPECT_EQ(count, 3);
    for (const char* s : {"d", "e"})
        ring.putString(s);
    EXPECT_EQ(ring.lineCount(), 4);
    const QByteArray* oldest = ring.fromNewest(9, &index, &count);
    EXPECT_EQ(*oldest, "b");
    int ok = 0;
    // prevEntry stops at the end of the ring: it returns the entry it was given and sets ok to 0.
    EXPECT_EQ(ring.prevEntry(oldest, &ok), oldest);
    EXPECT_EQ(ok, 0);
    // With true as second argument prev and next go round instead, from the oldest line to the
    // newest and back.
    EXPECT_EQ(*ring.prev(oldest, true), "e");
    EXPECT_EQ(*ring.next(ring.newest(), true), "b");
    EXPECT_EQ(*ring.nextEntry(oldest, &ok), "c");
    EXPECT_EQ(ok, 1);
}

struct Window : ::testing::Test {
    // Runs before each test of this fixture, as the windows they build need the application
    // object.
    void SetUp() override { testApp(); }
};

TEST_F(Window, FollowsNewRowsUnlessScrolledBack) {
    xMultiLineWin win(&xWidgetResInfo::root(), nullptr, "w", 10, 3, 300);
    QSignalSpy used(&win, &xMultiLineWin::linesUsedChanged);
    // Neither an empty text nor a bare line end adds a row, so the five signals counted at the end
    // belong to "a" to "e".
    win.putString("");
    win.putString("\r\n");
    EXPECT_EQ(used.count(), 0);
    win.putString("a");
    win.putString("b");
    EXPECT_FALSE(win.testForScroll());
    win.scrollWindow(-5);
    EXPECT_EQ(win.bottomLineOfs(), 3); // never above the window's height
    // The third row only fills the window, whose bottom offset was 3 already, so nothing scrolls;
    // the fourth moves the offset to 4.
    win.putString("c");
    EXPECT_EQ(win.bottomLineOfs(), 3);
    EXPECT_FALSE(win.testForScroll());
    win.putString("d");
    EXPECT_EQ(win.bottomLineOfs(), 4);
    EXPECT_TRUE(win.testForScroll());
    // Scrolled back by one, the view stands at 3 and has to stay there when "e" arrives.
    win.scrollWindow(-1);
    win.putString("e");
    EXPECT_EQ(win.bottomLineOfs(), 3);
    EXPECT_EQ(used.count(), 5);
    // The argument is the row to show at the top: 2 plus the window's 3 rows puts the bottom at 5.
    win.scrollToLine(2);
    EXPECT_EQ(win.bottomLineOfs(), 5);
}

TEST_F(Window, FullRingMovesThePictureWhateverTheView) {
    // A ring of 4 holds 3 rows, so "d" pushes out "a". The scrolled-back view keeps its offset of
    // 2 but now shows "c" where "b" was, so testForScroll must report a moved picture.
    xMultiLineWin win(&xWidgetResInfo::root(), nullptr, "w", 10, 1, 4);
    for (const char* s : {"a", "b", "c"})
        win.putString(s);
    EXPECT_EQ(win.bottomLineOfs(), 3);
    win.scrollWindow(-1);
    EXPECT_EQ(win.bottomLineOfs(), 2);
    win.putString("d");
    EXPECT_TRUE(win.testForScroll());
    EXPECT_EQ(win.bottomLineOfs(), 2);
}

TEST_F(Window, ResizeKeepsWholeCharacters) {
    xMultiLineWin win(&xWidgetResInfo::root(), nullptr, "w", 10, 3, 300);
    QFontMetrics m(win.font());
    const int mw = xMaxCharWidth(win.font()), ls = m.lineSpacing();
    QSignalSpy pages(&win, &xMultiLineWin::changePageSize);
    win.show();
    // One pixel short of another column and another row, so that both directions have to be
    // rounded down, to 41 and 7. The two extra pixels in the expected width are not part of a
    // column.
    win.resize(41 * mw + mw - 1, 7 * ls + ls - 1);
    // The window corrects its size through later events; the checks below then report the real
    // numbers if the wait ran out.
    waitFor([&] { return win.size() == QSize(41 * mw + 2, 7 * ls); });
    EXPECT_EQ(win.size(), QSize(41 * mw + 2, 7 * ls));
    ASSERT_GE(pages.count(), 1);
    EXPECT_EQ(pages.last().at(0).toInt(), 7);
    EXPECT_EQ(win.rowsShown(), 7);
    EXPECT_EQ(win.columns(), 41);
}

// The window drawn into an image.
QImage drawn(xMultiLineWin& win) {
    QImage image(win.size(), QImage::Format_RGB32);
    // A new QImage has undefined contents, so pixels the window left unpainted would vary from run
    // to run.
    image.fill(Qt::black);
    win.render(&image);
    return image;
}

QColor entry(const int (&t)[16][3], int i) {
    return QColor(t[i][0], t[i][1], t[i][2]);
}

// Counts exact matches in the top rowHeight lines. Blended pixels at the edges of letters do not
// match, so callers only ask for more than none or compare two counts.
int pixelsOf(const QImage& image, const QColor& c, int rowHeight) {
    int n = 0;
    for (int y = 0; y < rowHeight; ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == c;
    return n;
}

TEST_F(Window, PainterColours) {
    const int(&table)[16][3] = xColorTable();
    int saved[16][3];
    // table refers to the live colours shared by all windows, so a real copy is needed to put them
    // back after setColorTable.
    std::memcpy(saved, table, sizeof saved);
    struct Case {
        const char* text;
        QColor cellBackground; // under the first character
        QColor someForeground;
    };
    // Supplies the text and base colours that the cases without a colour of their own expect.
    xMultiLineWin probe(&xWidgetResInfo::root(), nullptr, "w", 20, 1, 10);
    const QColor text = probe.palette().color(QPalette::Text);
    const QColor base = probe.palette().color(QPalette::Base);
    // The first value after C is the foreground and the second the background, the latter as a hex
    // digit: c is entry 12. A dot or a dash leaves the background as it was. [V] swaps text and
    // base, and [N] ends that while [/N] does not.
    const Case cases[] = {
        {"[C 4 c]MMMM", entry(table, 12), entry(table, 4)},
        {"[C 4 .]MMMM", base, entry(table, 4)},
        {"[C 4 c][/C]MMMM", base, text},
        {"[V]MMMM", text, base},
        {"[V][/N]MMMM", text, base},
        {"[V][N]MMMM", base, text},
        {"[C #00ff00 -]MMMM", base, QColor(0, 255, 0)},
        {"[Bx]MMMM", base, text},
    };
    for (const Case& c : cases) {
        xMultiLineWin win(&xWidgetResInfo::root(), nullptr, "w", 20, 1, 10);
        win.putString(c.text);
        const QImage image = drawn(win);
        const int ls = QFontMetrics(win.font()).lineSpacing();
        // The text starts two pixels from the left, so x = 3 lies in the first cell, and y = 1 is
        // close to its top edge, where the background shows.
        EXPECT_EQ(image.pixelColor(3, 1), c.cellBackground) << c.text;
        EXPECT_GT(pixelsOf(image, c.someForeground, ls), 0) << c.text;
    }
    // A new table reaches rows already stored.
    xMultiLineWin win(&xWidgetResInfo::root(), nullptr, "w", 20, 1, 10);
    // The row is stored before the table changes, so the new colour can only appear if the code is
    // looked up when drawing.
    win.putString("[C 0 1]MMMM");
    int fresh[16][3] = {};
    fresh[1][0] = 10, fresh[1][1] = 20, fresh[1][2] = 30;
    xMultiLineWin::setColorTable(fresh);
    EXPECT_EQ(drawn(win).pixelColor(3, 1), QColor(10, 20, 30));
    // The table is shared by the whole process; left in place, the nearly black one would colour
    // later windows too.
    xMultiLineWin::setColorTable(saved);
    // A code outside the table is text: "[Q" is drawn, so more ink than "Q".
    xMultiLineWin a(&xWidgetResInfo::root(), nullptr, "w", 20, 1, 10);
    xMultiLineWin b(&xWidgetResInfo::root(), nullptr, "w", 20, 1, 10);
    a.putString("[Q]");
    b.putString("Q]");
    EXPECT_GT(pixelsOf(drawn(a), text, 40), pixelsOf(drawn(b), text, 40));
}

TEST_F(Window, FrameScrollBarFollowsTheRows) {
    xMultiLineFrame frame(&xWidgetResInfo::root(), nullptr, "f", 20, 3, 300);
    xVertScrollBar* bar = frame.scrollBar();
    xMultiLineWin* win = frame.multiLineWin();
    EXPECT_EQ(bar->pageStep(), 3);
    EXPECT_EQ(bar->maximum(), 0);
    for (int i = 0; i < 10; ++i)
        win->putString(QByteArray::number(i).constData());
    // Ten rows less the page of three leave 7 as the highest position.
    EXPECT_EQ(bar->maximum(), 7);
    EXPECT_EQ(bar->value(), 7); // one past the top row's index, clamped
    // A page back moves the bottom from 10 to 7 and a line forward to 8. Slider position 0 shows
    // the first row on top, so the bottom is the page height, 3.
    emit bar->prevPage();
    EXPECT_EQ(win->bottomLineOfs(), 7);
    emit bar->nextLine();
    EXPECT_EQ(win->bottomLineOfs(), 8);
    emit bar->sliderMoved(0);
    EXPECT_EQ(win->bottomLineOfs(), 3);
    EXPECT_EQ(frame.width(), win->width() + 2 * xMaxCharWidth(win->font()));
}

void doubleClick(QWidget* w, QPoint at) {
    QMouseEvent e(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent handles the event before it returns, so an event on the stack is enough and the
    // spies can be read straight afterwards.
    QApplication::sendEvent(w, &e);
}

TEST_F(Window, DoubleClickedWords) {
    xMultiLineFrame frame(&xWidgetResInfo::root(), nullptr, "chatwin", 40, 3, 300);
    xMultiLineWin* win = frame.multiLineWin();
    QSignalSpy words(win, &xMultiLineWin::textSelected);
    QSignalSpy records(&frame, &xMultiLineFrame::textSelected);
    // The backslash keeps the bracket from starting a code and is not drawn, so the click
    // positions are measured on "[abc]" without it.
    win->putString("\\[abc] said hi #zarn");
    QFontMetrics m(win->baseFont());
    const int y = m.lineSpacing() / 2;
    // Two pixels of left edge, the width of "[a" and half of "b" land in the middle of the letter.
    const int inB = 2 + m.horizontalAdvance("[a") + m.horizontalAdvance("b") / 2;
    doubleClick(win, QPoint(inB, y));
    const int inChan = 2 + m.horizontalAdvance("[abc] said hi #z") + 1;
    doubleClick(win, QPoint(inChan, y));
    const int inSaid = 2 + m.horizontalAdvance("[abc] sa") + 1;
    doubleClick(win, QPoint(inSaid, y));
    // Only one row is stored, so this fourth click hits no text and the counts must stay at three.
    doubleClick(win, QPoint(inSaid, 5 * m.lineSpacing())); // below the rows
    ASSERT_EQ(words.count(), 3);
    EXPECT_EQ(words.at(0).at(0).toString(), "[abc]");
    EXPECT_EQ(words.at(1).at(0).toString(), "#zarn");
    EXPECT_EQ(words.at(2).at(0).toString(), "said");
    ASSERT_EQ(records.count(), 3);
    // The signal carries the record in a QVariant, from which it is taken out by type.
    const auto rec = [&](int i) { return records.at(i).at(0).value<xMultiLineTextSelection>(); };
    EXPECT_EQ(rec(0).winName, "chatwin");
    EXPECT_EQ(rec(0).text, "[abc]");
    // A word that begins with # takes the place of the window's name and leaves the text empty,
    // while an ordinary word is reported as text under the window's own name.
    EXPECT_EQ(rec(1).winName, "#zarn");
    EXPECT_EQ(rec(1).text, "");
}

} // namespace
