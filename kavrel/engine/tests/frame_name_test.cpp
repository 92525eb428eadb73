// Frame-file names from patterns.
#include "frame_name.h"

#include <gtest/gtest.h>

// Checks that frame_name fills in one integer conversion, turns a doubled percent sign into one,
// and copies other conversions, a trailing percent sign and an oversized width unchanged.
TEST(FrameName, OneIntegerConversionOnly) {
    EXPECT_EQ(frame_name("./p_%04d.jpg", 7), "./p_0007.jpg");
    EXPECT_EQ(frame_name("f%d-%d", 3), "f3-%d");
    EXPECT_EQ(frame_name("100%%_%i", 2), "100%_2");
    EXPECT_EQ(frame_name("webtv.jpg", 5), "webtv.jpg");
    EXPECT_EQ(frame_name("%s%n%x%5d", 42), "%s%n%x   42");
    EXPECT_EQ(frame_name("%-3d|", 1), "1  |");
    EXPECT_EQ(frame_name("tail%", 1), "tail%");
    EXPECT_EQ(frame_name("%99999999d", 1), "%99999999d");
}
