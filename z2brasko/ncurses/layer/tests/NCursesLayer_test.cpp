// The curses object layer on a real terminal (run inside a tmux pane by
// screen_test.sh): colour pairs, monochrome answers, the window tree and
// count, positioned writes and the panel stack.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "NCursesPad.h"
#include "NCursesPanel.h"
#include "TestScreen.h"

using namespace z2nc;

namespace {

std::string caught(auto&& action) {
    try {
        action();
    } catch (const NCursesException& e) {
        return std::string(e.className()) + ": " + e.message;
    }
    return "";
}
} // namespace

TEST(ColourLayer, PairsAreCheckedAgainstTheTerminal) {
    NCursesWindow::useColors();
    NCursesWindow& root = testScreen();
    ASSERT_GE(NCursesWindow::numberOfColors(), 8);
    EXPECT_EQ(caught([&] { root.setColor(0); }), "NCursesWindow: Can't set color pair");
    EXPECT_EQ(caught([&] { root.setColor(static_cast<short>(COLOR_PAIRS)); }),
              "NCursesWindow: Can't set color pair");
    EXPECT_EQ(root.setColor(static_cast<short>(COLOR_PAIRS - 1)), 0);
    // setColor replaces the whole attribute word.
    root.attrset(A_BOLD | A_REVERSE);
    root.setColor(3);
    EXPECT_EQ(root.getPair(), 3);
    attr_t attributes = 0;
    short pair = 0;
    ::wattr_get(root.window(), &attributes, &pair, nullptr);
    EXPECT_EQ(attributes & (A_BOLD | A_REVERSE), 0u);
    EXPECT_EQ(root.setPalette(COLOR_RED, COLOR_GREEN), OK);
    EXPECT_EQ(root.foreground(), COLOR_RED);
    EXPECT_EQ(root.background(), COLOR_GREEN);
}

TEST(MonoLayer, NoColoursAnswersPlainly) {
    NCursesWindow& root = testScreen();
    NCursesWindow::useColors();
    EXPECT_EQ(NCursesWindow::numberOfColors(), 1);
    EXPECT_EQ(root.getPair(), 0);
    EXPECT_EQ(root.foreground(), 7);
    EXPECT_EQ(root.background(), 0);
    EXPECT_EQ(root.setColor(0), 0);
    EXPECT_EQ(root.setPalette(1, 2), 0);
    EXPECT_EQ(NCursesWindow::setPalette(1, 2, 1), 0);
}

TEST(ColourLayer, SubwindowTreeAndCount) {
    testScreen();
    long before = NCursesWindow::count();
    auto* parent = new NCursesWindow(10, 20, 2, 3);
    auto* child = new NCursesWindow(*parent, 4, 5, 2, 3, 'a');
    auto* grandchild = new NCursesWindow(*child, 2, 2, 1, 1, 'r');
    EXPECT_EQ(NCursesWindow::count(), before + 3);
    EXPECT_EQ(child->begy(), 2);
    EXPECT_EQ(child->begx(), 3);
    EXPECT_TRUE(parent->isDescendant(*grandchild));
    EXPECT_FALSE(child->isDescendant(*parent));
    EXPECT_EQ(parent->getChild(), child);
    // The parent goes first: its subwindows lose their curses windows, and
    // deleting them later frees nothing twice and counts nothing.
    delete parent;
    EXPECT_EQ(NCursesWindow::count(), before + 2);
    EXPECT_EQ(child->window(), nullptr);
    delete grandchild;
    delete child;
    EXPECT_EQ(NCursesWindow::count(), before + 2);
}

TEST(ColourLayer, PositionedWriteOutsideTheWindowWritesNothing) {
    testScreen();
    NCursesWindow win(3, 10, 0, 0);
    win.erase();
    EXPECT_EQ(win.addstr(5, 0, "outside"), ERR);
    EXPECT_EQ(win.addstr(0, 10, "x"), ERR);
    EXPECT_EQ(win.printw(7, 7, "%d", 1), ERR);
    EXPECT_EQ(win.inch(0, 0) & A_CHARTEXT, static_cast<chtype>(' '));
    EXPECT_EQ(win.addstr(1, 2, "in"), OK);
    EXPECT_EQ(win.inch(1, 2) & A_CHARTEXT, static_cast<chtype>('i'));
    // printw cuts what does not fit its buffer instead of running past it.
    std::string longText(20000, 'x');
    NCursesPad pad(1, 30000);
    EXPECT_EQ(pad.printw("%s", longText.c_str()), OK);
    int line = 0, column = 0;
    pad.getCursor(line, column);
    EXPECT_EQ(column, 8191);
    EXPECT_EQ(pad.refresh(), 0);
}

TEST(ColourLayer, PanelHiddenHideShowBottom) {
    testScreen();
    NCursesPanel lower(5, 10, 1, 1);
    NCursesPanel upper(5, 10, 2, 2);
    EXPECT_FALSE(lower.hidden());
    upper.hide();
    EXPECT_TRUE(upper.hidden());
    // What this panel library answers, and why hidden() walks the stack.
    EXPECT_EQ(::panel_hidden(::panel_above(nullptr)), 0);
    ASSERT_EQ(::panel_window(::panel_above(nullptr)), lower.window());
    EXPECT_EQ(caught([&] { upper.hide(); }), "");
    upper.show();
    EXPECT_FALSE(upper.hidden());
    // The lowest panel stays where it is; bottom on another moves it.
    EXPECT_EQ(caught([&] { lower.bottom(); }), "");
    EXPECT_EQ(::panel_window(::panel_above(nullptr)), lower.window());
    upper.bottom();
    EXPECT_EQ(::panel_window(::panel_above(nullptr)), upper.window());
    EXPECT_EQ(caught([&] { lower.above(); }), "NCursesPanel: panel library error");
    int value = 7;
    upper.setUserData(&value);
    EXPECT_EQ(upper.userData(), &value);
}

TEST(ColourLayer, PanelFrameAndTitles) {
    testScreen();
    NCursesPanel panel(4, 10, 0, 0);
    // A title wider than the window is cut at its right edge.
    panel.frame("a much too wide title", "ab");
    char line[16] = {};
    panel.instr(0, 0, line, 10);
    EXPECT_EQ(std::string(line), "a much too");
    panel.instr(3, 0, line, 10);
    EXPECT_EQ(std::string(line).substr(3, 2), "ab");
    panel.frame("", nullptr);
    panel.instr(0, 0, line, 10);
    EXPECT_EQ(std::string(line).substr(1, 8), "qqqqqqqq");
    EXPECT_EQ(panel.resize(-1, 5), OK);
    EXPECT_EQ(panel.height(), 4);
}
