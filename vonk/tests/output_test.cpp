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
        term_state() = TermState{};
        term_state().LINES = 24;
        term_state().COLS = 10;
        term_state().AM = false;
        term_state().SO = "<so>";
        term_state().SE = "<se>";
        term_state().US = "<us>";
        term_state().UE = "<ue>";
        term_state().UC.clear();
        term_state().UP = "<up>";
        term_state().upcost = 4;
        term_state().CR = "\r";
        term_state().BC = "\b";
        term_state().HO = "<ho>";
        term_state().CM = "\033[%i%p1%d;%p2%dH"; // the form ncurses hands out
        term_state().CL = "<cl>";
        switches().erase_screen = false;
        switches().muck_up_clear = false;
        term_state().page_line = 1;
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
    EXPECT_EQ(term_state().page_line, 5);
    term_state().AM = true; // a full line wraps by itself
    o = out([] { print_lines("0123456789\n", 1); });
    EXPECT_EQ(o, "<so>0123456789<se>");
    o = out([] { print_lines("under\n", 2); });
    EXPECT_EQ(o, "<us>under<ue>\n");
    term_state().page_line = -1;
    EXPECT_EQ(print_lines("x\n", 0), -1);
}

TEST_F(VonkOutput, NarrowScreensStillMoveOn) {
    // a tab or a control character wider than the screen goes out on its own
    // line instead of being retried for ever
    term_state().COLS = 1;
    std::string o = out([] { EXPECT_EQ(print_lines("\t\001a\n", 0), 0); });
    EXPECT_EQ(o, "\t\n^A\na\n");
}

TEST_F(VonkOutput, InterruptStopsPaging) {
    term_state().page_line = term_state().LINES;
    int_count = 1;
    EXPECT_EQ(out([] { EXPECT_EQ(print_lines("x\n", 0), -1); }), "");
    EXPECT_EQ(term_state().page_line, -1);
    int_count = 0;
}

TEST_F(VonkOutput, CursorMovementTakesTheCheaperWay) {
    EXPECT_EQ(out([] { goto_line(5, 5); }), "");
    EXPECT_EQ(out([] { goto_line(5, 4); }), "<up>\r");     // 4 bytes beat motion
    EXPECT_EQ(out([] { goto_line(20, 2); }), "\033[3;1H"); // motion beats 18 ups
    EXPECT_EQ(out([] { goto_line(2, 4); }), "\n\n");
    EXPECT_EQ(out([] { goto_line(0, 20); }), "\033[21;1H");
    term_state().UP.clear();
    term_state().CM.clear();
    EXPECT_EQ(out([] { goto_line(5, 1); }), "<ho>\n");
    term_state().HO.clear();
    EXPECT_EQ(out([] { home_cursor(); }), "\n\n\n");
}

TEST_F(VonkOutput, UnderlineAndNoSpill) {
    EXPECT_EQ(out([] { underprint("a\001"); }), "<us>a^A<ue>");
    term_state().UC = "_";
    EXPECT_EQ(out([] { underprint("ab"); }), "a\b_b\b_");
    EXPECT_EQ(out([] { no_sofire(); }), "\n<se><up>\r");
    EXPECT_EQ(out([] { rubout(); }), "\b \b");
}

} // namespace
