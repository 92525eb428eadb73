// The DCC data connection over loopback: listening on the advertised local
// address only, connecting to an offer's decimal address, lines through.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <memory>
#include <string>

#include "toolkit_env.h"
#include "zPelDccOffer.h"
#include "zPelDccSocket.h"

// Opens a listening DCC socket on loopback, writes its address and port into a chat offer, and has
// a second socket connect using only what that text says. The listener has to come first because
// the offer needs the port the system gave it. One line then goes from client to server.
TEST(DccSocket, ListensOnTheLocalAddressAndConnectsToAnOffer) {
    testApp();
    int st = -1;
    const in_addr lo{htonl(INADDR_LOOPBACK)};
    zPelDccSocket server(&xWidgetResInfo::root(), nullptr, nullptr, nullptr, &st, lo);
    ASSERT_EQ(st, 0);
    sockaddr_in name{};
    server.socketName(&name);
    EXPECT_EQ(ntohl(name.sin_addr.s_addr), INADDR_LOOPBACK) << "not every interface";
    ASSERT_NE(name.sin_port, 0);

    // Bytes are appended because TCP may deliver the line in several pieces.
    std::string got;
    QObject::connect(&server, &xSocketTCP::readFromSocketBin,
                     [&](xSocketBuffer b) { got.append(b.data, size_t(b.length)); });
    const QByteArray offer = zPelDccOffer::chatOffer(INADDR_LOOPBACK, ntohs(name.sin_port));
    // What the receiving side reads from the offer's text.
    const QByteArray msgStr = offer.mid(9, offer.size() - 10);
    const QByteArray net = zPelDccOffer::readChatOffer(msgStr);
    ASSERT_TRUE(zPelDccOffer::checkPeer(zPelDccOffer::na2Host(net), zPelDccOffer::na2Service(net))
                    .isEmpty());
    zPelDccSocket client(&xWidgetResInfo::root(), nullptr, net.constData(), nullptr, nullptr,
                         nullptr, &st);
    ASSERT_EQ(st, 0);
    EXPECT_STREQ(client.na2Host(" 1 2"), "1");
    EXPECT_STREQ(client.na2Service(" 1 2"), "2");
    // Connecting and accepting finish in the event loop, so both ends are awaited before anything
    // is sent.
    ASSERT_TRUE(waitFor([&] { return server.accepted() && client.descriptor() >= 0; }));
    client.sendToSocket("hello\n");
    ASSERT_TRUE(waitFor([&] { return got == "hello\n"; }));
}
