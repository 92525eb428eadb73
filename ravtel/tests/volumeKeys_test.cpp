// Volume keys stop at the ends of the range, each channel on its own.
#include "volumeKeys.h"

#include <gtest/gtest.h>

namespace {

TEST(VolumeKeys, StepsStopAtTheEndsAndTheFieldShowsTheMean) {
    EXPECT_EQ(volumeStep(98, 40, 5), std::make_pair(100, 45));
    EXPECT_EQ(volumeStep(3, 40, -5), std::make_pair(0, 35));
    EXPECT_EQ(volumeStep(100, 0, -5), std::make_pair(95, 0));
    EXPECT_EQ(volumeText(31, 40), "35%");
    EXPECT_EQ(volumeText(0, 0), "0%");
}

} // namespace
