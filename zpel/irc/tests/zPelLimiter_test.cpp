// The answer limiter: a burst of five, then one every two seconds, an idle
// spell refilling no more than the burst.
#include <gtest/gtest.h>

#include <string>

#include "zPelLimiter.h"

TEST(Limiter, BurstThenOnePerInterval) {
    zPelLimiter l;
    std::string got;
    const struct {
        std::int64_t at;
        int tries;
    } steps[] = {{1000, 7}, {2999, 1}, {3000, 2}, {7000, 3}, {1000000, 7}};
    for (const auto& s : steps) {
        for (int i = 0; i < s.tries; ++i)
            got += l.allowAt(s.at) ? 'y' : 'n';
        got += ' ';
    }
    EXPECT_EQ(got, "yyyyynn n yn yyn yyyyynn ");
    EXPECT_TRUE(&zPelLimiter::instance() == &zPelLimiter::instance());
}
