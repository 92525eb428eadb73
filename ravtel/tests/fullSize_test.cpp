// The one size retry: none when the picture is within 4 pixels of the wanted
// height, exactly one otherwise.
#include "fullSize.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

TEST(FullSize, AtMostOneRetry) {
    struct Case {
        int height;
        size_t resizes;
    } cases[] = {{480, 1}, {484, 1}, {476, 1}, {470, 2}, {485, 2}};
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> sizes;
        fullSize(
            640, 480, 10, 60, [&](int w, int h) { sizes.emplace_back(w, h); },
            [&] { return c.height; });
        EXPECT_EQ(sizes.size(), c.resizes) << c.height;
        for (const auto& s : sizes)
            EXPECT_EQ(s, std::make_pair(650, 540));
    }
}

} // namespace
