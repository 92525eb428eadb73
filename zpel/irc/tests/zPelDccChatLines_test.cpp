// DCC chat lines: splitting received bytes, over-long lines in pieces, and
// the lines sent.
#include <gtest/gtest.h>

#include <string>

#include "zPelDccChatLines.h"

TEST(DccChatLines, SplitsDropsReturnsAndBoundsLongLines) {
    zPelDccChatLines c;
    EXPECT_TRUE(c.feed("hel", 3).isEmpty());
    const QList<QByteArray> a = c.feed("lo\r\n\nnext\r", 10);
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0], "hello");
    EXPECT_EQ(a[1], "");
    EXPECT_EQ(c.rest(), "next");
    EXPECT_EQ(c.rest(), "");

    const std::string big(2 * 4096 + 10, 'x');
    const QList<QByteArray> b = c.feed(big.data(), int(big.size()));
    ASSERT_EQ(b.size(), 2);
    EXPECT_EQ(b[0].size(), 4096);
    EXPECT_EQ(b[1].size(), 4096);
    EXPECT_EQ(c.feed("\n", 1).value(0), QByteArray(10, 'x'));

    EXPECT_EQ(zPelDccChatLines::line("hi"), "hi\n");
    EXPECT_EQ(zPelDccChatLines::me("waves"), "<== waves\n");
}
