// DCC chat lines: splitting received bytes, over-long lines cut, and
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

    // One over-long line, however long, is one line, cut; the rest of it up
    // to the newline is dropped and the next line comes whole.
    for (const int size : {int(zPelDccChatLines::maxLine), 2 * 4096 + 10, 1 << 20}) {
        const std::string big = std::string(size, 'x') + "\nnext\n";
        const QList<QByteArray> b = c.feed(big.data(), int(big.size()));
        ASSERT_EQ(b.size(), 2) << size;
        EXPECT_EQ(b[0], QByteArray(int(zPelDccChatLines::maxLine), 'x'));
        EXPECT_EQ(b[1], "next");
    }
    const std::string unended(3 * 4096, 'y');
    EXPECT_EQ(c.feed(unended.data(), int(unended.size())).size(), 1);
    EXPECT_EQ(c.rest(), "");
    EXPECT_EQ(c.feed("z\n", 2).value(0), "z");

    EXPECT_EQ(zPelDccChatLines::line("hi"), "hi\n");
    EXPECT_EQ(zPelDccChatLines::me("waves"), "<== waves\n");
}
