// Paged output and cursor movement with a known terminal description.
#include "common.h"
#include "final.h"
#include "sw.h"
#include "term.h"

#include <gtest/gtest.h>
#include <string>

using namespace vonk;

namespace {

class VonkOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        LINES = 24;
        COLS = 10;
        AM = false;
        SO = "<so>";
        SE = "<se>";
        US = "<us>";
        UE = "<ue>";
        UC.clear();
        UP = "<up>";
        upcost = 4;
        CR = "\r";
        BC = "\b";
        HO = "<ho>";
        CM = "\033[%i%p1%d;%p2%dH"; // the form ncurses hands out
        CL = "<cl>";
        switches().erase_screen = false;
        switches().muck_up_clear = false;
        page_line = 1;
        int_count = 0;
    }
    template <class F> std::string out(F f) {
        testing::internal::CaptureStdout();
        f();
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(VonkOutput, LinesAreCutAtTheWidthAndControlsShown) {
    std::string o = out([] { EXPECT_EQ(print_lines("ab\tc\001\n0123456789xy\n", 0), 0); });
    // the control character no longer fits after the tab: it goes on a new line
    EXPECT_EQ(o, "ab\tc\n^A\n0123456789\nxy\n");
    EXPECT_EQ(page_line, 5);
    AM = true; // a full line wraps by itself
    o = out([] { print_lines("0123456789\n", 1); });
    EXPECT_EQ(o, "<so>0123456789<se>");
    o = out([] { print_lines("under\n", 2); });
    EXPECT_EQ(o, "<us>under<ue>\n");
    page_line = -1;
    EXPECT_EQ(print_lines("x\n", 0), -1);
}

TEST_F(VonkOutput, NarrowScreensStillMoveOn) {
    // a tab or a control character wider than the screen goes out on its own
    // line instead of being retried for ever
    COLS = 1;
    std::string o = out([] { EXPECT_EQ(print_lines("\t\001a\n", 0), 0); });
    EXPECT_EQ(o, "\t\n^A\na\n");
}

TEST_F(VonkOutput, InterruptStopsPaging) {
    page_line = LINES;
    int_count = 1;
    EXPECT_EQ(out([] { EXPECT_EQ(print_lines("x\n", 0), -1); }), "");
    EXPECT_EQ(page_line, -1);
    int_count = 0;
}

TEST_F(VonkOutput, CursorMovementTakesTheCheaperWay) {
    EXPECT_EQ(out([] { goto_line(5, 5); }), "");
    EXPECT_EQ(out([] { goto_line(5, 4); }), "<up>\r");     // 4 bytes beat motion
    EXPECT_EQ(out([] { goto_line(20, 2); }), "\033[3;1H"); // motion beats 18 ups
    EXPECT_EQ(out([] { goto_line(2, 4); }), "\n\n");
    EXPECT_EQ(out([] { goto_line(0, 20); }), "\033[21;1H");
    UP.clear();
    CM.clear();
    EXPECT_EQ(out([] { goto_line(5, 1); }), "<ho>\n");
    HO.clear();
    EXPECT_EQ(out([] { home_cursor(); }), "\n\n\n");
}

TEST_F(VonkOutput, UnderlineAndNoSpill) {
    EXPECT_EQ(out([] { underprint("a\001"); }), "<us>a^A<ue>");
    UC = "_";
    EXPECT_EQ(out([] { underprint("ab"); }), "a\b_b\b_");
    EXPECT_EQ(out([] { no_sofire(); }), "\n<se><up>\r");
    EXPECT_EQ(out([] { rubout(); }), "\b \b");
}

} // namespace
