/*
 * Pins the splitting, number reading, number printing and sorting rules with literal inputs and
 * exact results.
 */
#include "Text.h"

#include <gtest/gtest.h>

using namespace kelmo;

TEST(Text, SplitDropsOnlyTrailingEmptyFields) {
    using V = std::vector<std::string>;
    EXPECT_EQ(split("", ','), V{});
    EXPECT_EQ(split("a,,b,,", ','), (V{"a", "", "b"}));
    EXPECT_EQ(split(",a", ','), (V{"", "a"}));
    EXPECT_EQ(split("CONFIG=/tmp/a=b", '='), (V{"CONFIG", "/tmp/a", "b"}));
}

TEST(Text, NumericValueTakesTheLeadingNumber) {
    EXPECT_EQ(numericValue("60"), 60);
    EXPECT_EQ(numericValue("31.5kHz"), 31.5);
    EXPECT_EQ(numericValue("-3"), -3);
    EXPECT_EQ(numericValue("abc"), 0);
    EXPECT_EQ(numericValue(""), 0);
    // The leading quote hides the number, so callers have to remove quotes before they read a
    // value.
    EXPECT_EQ(numericValue("\"75\""), 0);
}

TEST(Text, FormatNumberIsPlainDecimal) {
    // Dot clocks reach the mode-line program as text, so large values must print without an
    // exponent.
    EXPECT_EQ(formatNumber(80 * 1e6), "80000000");
    EXPECT_EQ(formatNumber(31.5 * 1000), "31500");
    EXPECT_EQ(formatNumber(25.175), "25.175");
    EXPECT_EQ(formatNumber(-1), "-1");
    EXPECT_EQ(formatNumber(1e20), "100000000000000000000");
}

TEST(Text, SortIsNumericAndStable) {
    // "x" reads as 0 and sorts first; "60" and "60.0" are equal, so their kept order shows the
    // sort is stable.
    std::vector<std::string> v{"75", "100", "60", "x", "60.0"};
    sortNumerically(v);
    EXPECT_EQ(v, (std::vector<std::string>{"x", "60", "60.0", "75", "100"}));
}
