// The text helpers of labelled widgets: shortcut marks, text sizes in lines
// and columns, and the printable copies handed to curses.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "labelText.h"

TEST(LabelText, StripShortcut) {
    const struct {
        const char* text;
        const char* want;
    } cases[] = {
        {"&OK", "OK"}, {"Sa&ve &all", "Save all"}, {"a&&b", "ab"}, {"&", ""}, {"", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        StripShortcut(text);
        EXPECT_EQ(text, c.want) << c.text;
    }
}

TEST(LabelText, TextSize) {
    std::setlocale(LC_ALL, "C.UTF-8");
    const struct {
        std::string text;
        uint32_t lines, columns;
    } cases[] = {
        {"", 1, 1},
        {std::string(59, 'x'), 1, 59},
        {std::string(60, 'x'), 2, 60},
        {std::string(61, 'x'), 2, 60},
        {std::string(121, 'x'), 3, 60},
        {"abc\ndef", 2, 4},
        {"abc\n", 2, 4},
        {"\n\n", 3, 1},
        // columns, not bytes: six characters of seven bytes
        {"M\xc3\xbcller", 1, 6},
    };
    for (const auto& c : cases) {
        NCSize size = TextSize(c.text);
        EXPECT_EQ(size.H(), c.lines) << c.text;
        EXPECT_EQ(size.W(), c.columns) << c.text;
    }
    // The room of a wider screen: 200 columns in lines of 78 and of 118.
    EXPECT_EQ(TextSize(std::string(200, 'x'), 78), NCSize(3, 78));
    EXPECT_EQ(TextSize(std::string(200, 'x'), 118), NCSize(2, 118));
}

TEST(LabelText, PrintableCopies) {
    std::setlocale(LC_ALL, "C.UTF-8");
    EXPECT_EQ(printableText("a\tb\x01"), "a?b?");
    EXPECT_EQ(printableText("M\xc3\xbcller"), "M\xc3\xbcller");
    // a byte that starts no character, and a cut-off sequence
    EXPECT_EQ(printableText("a\xff"
                            "b\xc3"),
              "a?b?");
    EXPECT_EQ(printableText("one\ntwo", true), "one\ntwo");
    EXPECT_EQ(printableText("one\ntwo"), "one?two");
    EXPECT_EQ(textColumns("M\xc3\xbcller"), 6);
    std::setlocale(LC_ALL, "C");
}
