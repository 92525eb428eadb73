// Soft label key sets on a real terminal (run inside a tmux pane by
// screen_test.sh).  The first set must come before the screen, so the
// whole life of the sets is one test.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Soft_Label_Key_Set.h"

using namespace z2nc;
using Set = Soft_Label_Key_Set;

namespace {
std::string caught(auto&& action) {
    try {
        action();
    } catch (const NCursesException& e) {
        return e.message;
    }
    return "";
}
std::string shown(int number) {
    const char* text = ::slk_label(number);
    std::string s = text ? text : "";
    size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? "" : s.substr(s.find_first_not_of(' '), end + 1);
}
} // namespace

TEST(SoftLabels, SetsLabelsAndLayouts) {
    EXPECT_EQ(caught([] { Set none; }), "No default SLK layout");
    EXPECT_EQ(caught([] { Set invalid(Set::NoLayout); }), "Invalid SLK Layout");
    auto first = std::make_unique<Set>(Set::FourFour);
    FILE* tty = std::fopen("/dev/tty", "r+");
    ASSERT_NE(tty, nullptr);
    ::set_term(::newterm(nullptr, tty, tty));
    EXPECT_EQ(first->labelCount(), 8);
    EXPECT_EQ(caught([] { Set other(Set::FourFourFour); }), "All SLKs must have same layout");
    {
        Set same(Set::FourFour);
        EXPECT_EQ(same.labelCount(), 8);
        Set byDefault;
        EXPECT_EQ(Set::count(), 3);
    }
    EXPECT_EQ(Set::count(), 1);
    EXPECT_EQ(caught([&] { first->labelAt(0); }), "Invalid Label index");
    EXPECT_EQ(caught([&] { first->labelAt(9); }), "Invalid Label index");
    EXPECT_EQ(first->labelAt(8).number(), 8);
    for (int n = 1; n <= 8; ++n)
        first->labelAt(n).setText(("F" + std::to_string(n)).c_str());
    first->show();
    EXPECT_EQ(shown(1), "F1");
    EXPECT_EQ(shown(8), "F8");
    first->hide(3);
    EXPECT_EQ(shown(3), "");
    EXPECT_STREQ(first->labelAt(3).text(), "F3");
    first->show(3);
    EXPECT_EQ(shown(3), "F3");
    first->hide();
    EXPECT_EQ(shown(1), "");
    first->refresh();
    ::endwin();
    // After curses mode a set goes without clearing anything.
    EXPECT_EQ(caught([&] { first.reset(); }), "");
    EXPECT_EQ(Set::count(), 0);
}
