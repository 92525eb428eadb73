/*
 * Checks the thumb scale by plain calls, then sends a palette file through save and writeScaled
 * and reads it back, which needs the simulated makePortIO linked in.
 */
#include "Palette.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace dimvane;

TEST(Palette, LevelScale) {
    EXPECT_EQ(levelFromPosition(0.0f), 1);
    EXPECT_EQ(levelFromPosition(1.0f), 63);
    // 50 / (100 / 63) is 31.5, cut to 31, plus 1.
    EXPECT_EQ(levelFromPosition(0.5f), 32);
    EXPECT_EQ(levelFromPosition(1.0f / 63), 2);
}

TEST(Palette, ScalesEntriesUpTo254AndKeepsEntry255) {
    zarntest::ScratchDir dir("dimvane-palette");
    std::string path = dir / "palette";
    {
        std::ofstream f(path);
        for (int i = 0; i < 256; ++i)
            f << (i % 64) << " " << 63 << " " << (i == 255 ? 7 : 0) << "\n";
    }
    setenv("DIMVANE_SIM_PALETTE", path.c_str(), 1);
    auto io = makePortIO();
    Palette p;
    p.save(*io);
    p.writeScaled(*io, 1);
    std::ifstream in(path);
    for (int i = 0; i < 256; ++i) {
        int r, g, b;
        in >> r >> g >> b;
        if (i == 255) {
            EXPECT_EQ(r, 255 % 64);
            EXPECT_EQ(b, 7);
        } else {
            // Integer division as in writeScaled at level 1: only a full 63 (entries 63, 127 and
            // 191) gives 1.
            EXPECT_EQ(r, (i % 64) / 63);
            EXPECT_EQ(g, 1);
            EXPECT_EQ(b, 0);
        }
    }
}
