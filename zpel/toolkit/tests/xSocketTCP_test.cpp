// The socket's write side and controls in one process: a listening and a
// connecting socket on 127.0.0.1, text queued before the connect, text
// joined while the socket is busy, blocks refused while text is pending,
// off(), stopConnect(), socketName(), and the progress dialog.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <arpa/inet.h>
#include <memory>
#include <string>

#include "toolkit_env.h"
#include "xResources.h"
#include "xSocketDialog.h"
#include "xSocketTCP.h"

namespace {
// Joins a listening and a connecting socket inside one process and collects what the server
// receives and how often the client reports a finished block. The server must be opened first,
// since the client needs the port that socketName() reports. After open() the connection is still
// in progress, and connected() has to wait until both ends have it. The tests then wait for
// arrived data or signals instead of assuming that a send is finished when the call returns.
struct Pair {
    std::unique_ptr<xSocketTCP> server, client;
    std::string received;
    int written = 0;

    bool open() {
        // Starts as a failure, so a constructor that never wrote its result would not pass for
        // success.
        int error = -1;
        // Binds the listener to the loopback address, in network byte order, so the test takes no
        // connections from other machines.
        in_addr lo{htonl(INADDR_LOOPBACK)};
        server = std::make_unique<xSocketTCP>(&xWidgetResInfo::root(), nullptr, nullptr, nullptr,
                                              &error, &lo);
        if (error) return false;
        QObject::connect(server.get(), &xSocketTCP::readFromSocketBin,
                         [this](xSocketBuffer b) { received.append(b.data, size_t(b.length)); });
        sockaddr_in name{};
        server->socketName(&name);
        std::string port = std::to_string(ntohs(name.sin_port));
        client = std::make_unique<xSocketTCP>(&xWidgetResInfo::root(), nullptr, "127.0.0.1",
                                              port.c_str(), nullptr, nullptr, nullptr, &error);
        QObject::connect(client.get(), &xSocketTCP::binaryWriteReady, [this] { ++written; });
        return error == 0;
    }
    bool connected() {
        return waitFor([&] { return server->accepted() && client->descriptor() >= 0; });
    }
};
} // namespace

TEST(Socket, WritesAndControls) {
    testApp();
    Pair p;
    ASSERT_TRUE(p.open());
    sockaddr_in direct = p.server->socketName(nullptr);
    EXPECT_NE(direct.sin_port, 0) << "without out the address is returned";
    // Sent before anything has waited for the connection, so this text has no open socket to go
    // to.
    p.client->sendToSocket("before the connect ");
    ASSERT_TRUE(p.connected());
    QSignalSpy closed(p.client.get(), &xSocketTCP::socketClosed);

    p.client->sendToSocket("one ");
    p.client->sendToSocket("two");
    char block[] = "BLOCK";
    p.client->sendToSocket(xSocketBuffer{block, 5});
    EXPECT_FALSE(p.client->binaryMode()) << "a block while text is pending is dropped";
    // "one " and "two" make 7 bytes. The two texts may arrive in one read or in several, so the
    // wait counts bytes and not signals.
    ASSERT_TRUE(waitFor([&] { return p.received.size() >= 7; }));
    EXPECT_EQ(p.received, "one two") << "text sent before the connect is dropped";

    p.client->sendToSocket(xSocketBuffer{block, 5});
    EXPECT_TRUE(p.client->binaryMode());
    p.client->sendToSocket("ignored while a block is pending");
    ASSERT_TRUE(waitFor([&] { return p.written == 1; }));
    // 7 bytes of text and 5 of the block make 12. A written block may still be on its way, hence a
    // second wait after the one for written.
    ASSERT_TRUE(waitFor([&] { return p.received.size() >= 12; }));
    EXPECT_EQ(p.received, "one twoBLOCK");

    p.client->off();
    p.client->sendToSocket("vanishes");
    // off() silences the client's sending but not its reading. Waiting for this text also gives
    // "vanishes" time to turn up at the server if it had been sent.
    p.server->sendToSocket("still arrives");
    std::string back;
    QObject::connect(p.client.get(), &xSocketTCP::readFromSocket, [&](char* t) { back += t; });
    ASSERT_TRUE(waitFor([&] { return back == "still arrives"; }));

    p.client->stopConnect();
    EXPECT_TRUE(p.client->isDead());
    // A second stop on a dead socket must do nothing, and in particular emit no socketClosed.
    p.client->stopConnect();
    EXPECT_EQ(closed.count(), 0) << "stopping is no close by the peer";
    QSignalSpy serverClosed(p.server.get(), &xSocketTCP::socketClosed);
    // Only the other end sees a close by its peer, and it must report it once.
    ASSERT_TRUE(waitFor([&] { return serverClosed.count() == 1; }));
    EXPECT_EQ(p.received, "one twoBLOCK");
    sockaddr_in none = p.server->socketName(nullptr);
    EXPECT_EQ(none.sin_port, 0) << "a dead socket has no name";
}

TEST(Socket, AcceptTimesOutOnce) {
    testApp();
    xWidgetResInfo path(&xWidgetResInfo::root(), "quicklisten", "QuickListen");
    // Put before the listener is built under this path; the small value keeps the wait for a
    // client that never comes short.
    testResources().put(&path, "tcpsocket.accepttime", "50");
    int error = -1;
    xSocketTCP listener(&path, nullptr, nullptr, nullptr, &error);
    ASSERT_EQ(error, 0);
    QSignalSpy status(&listener, &xSocketTCP::status);
    ASSERT_TRUE(waitFor([&] { return status.count() == 1; }));
    EXPECT_EQ(status.at(0).at(0).toInt(), 110);
    // The condition never holds, so this just runs events for the whole time and its result is
    // ignored. A repeated timeout would raise the count checked next.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(status.count(), 1);
    EXPECT_EQ(listener.descriptor(), -1);
}

TEST(Socket, ProgressDialog) {
    testApp();
    xSocketDialog d(&xWidgetResInfo::root());
    EXPECT_EQ(d.windowTitle(), "Connect");
    EXPECT_EQ(d.label()->text(), "Attempting Connection to: X.X.X.X");
    d.connectMessage("10.1.2.3");
    EXPECT_EQ(d.label()->text(), "Attempting Connection to: 10.1.2.3");
    EXPECT_TRUE(d.isVisible());
    EXPECT_GE(d.width(), d.label()->width());
    d.connected("Connected!");
    EXPECT_EQ(d.label()->text(), "Connected!");
    QSignalSpy stop(&d, &xSocketDialog::stopConnection);
    // One click has to do both things: hide the dialog and ask once for the attempt to be stopped.
    d.buttonRow()->buttons().first()->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(stop.count(), 1);
}
