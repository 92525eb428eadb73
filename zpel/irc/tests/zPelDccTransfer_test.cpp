// DCC file transfer ends: the acknowledgement rule, the file they open,
// and whole transfers between the two over a loopback connection.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "read_text.h"
#include "scratch_dir.h"
#include "zPelDccTransfer.h"

namespace {
// Tests the sending and receiving ends of a DCC file transfer, first alone with hand-fed bytes,
// then together over TCP. The two classes deal in file blocks and acknowledgement bytes, while
// transfer does the socket work in a single poll loop: blocks go from nextBlock to chunk, and
// acknowledgements come back through acks. File contents come from pattern, whose i / 251 term
// makes neighbouring 2048-byte blocks differ, so a lost or swapped block shows.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char((i * 7 + i / 251) & 0xff);
    return s;
}

// Owns one descriptor, with -1 for none. Code that closes it early must set it back to -1, or the
// destructor would close that number again.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// A connected pair of non-blocking loopback TCP sockets.
void loopbackPair(Fd& a, Fd& b) {
    // The listener is closed on return; the accepted connection does not depend on it.
    Fd l;
    l.fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ASSERT_EQ(::bind(l.fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(::listen(l.fd, 1), 0);
    // The address was bound with port 0, so the port the kernel chose has to be read back before
    // connecting.
    ASSERT_EQ(::getsockname(l.fd, reinterpret_cast<sockaddr*>(&sa), &len), 0);
    a.fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The kernel completes the connection from the listen queue, so this blocking call returns
    // before accept and one thread is enough.
    ASSERT_EQ(::connect(a.fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    b.fd = ::accept(l.fd, nullptr, nullptr);
    ASSERT_GE(b.fd, 0);
    ::fcntl(a.fd, F_SETFL, O_NONBLOCK);
    ::fcntl(b.fd, F_SETFL, O_NONBLOCK);
}

struct Outcome {
    // A value that satisfies neither the test for 0 nor the one for a negative result, so a loop
    // that ran out of time fails both.
    int finish = 99;
    std::uint64_t received = 0;
    bool senderDone = false; // the sender saw the final total acknowledged
};

// Runs a whole transfer; the sender stops after stopAfter bytes (closing
// early) when that is below the file's size.
Outcome transfer(zPelDccSender& snd, zPelDccReceiver& rcv, std::uint64_t stopAfter = ~0ull) {
    Fd s, r;
    loopbackPair(s, r);
    Outcome out;
    QByteArray block, ack, sendAck;
    // Each position counts the bytes of its buffer already sent; when it equals the size, nothing
    // is pending.
    int blockPos = 0, ackPos = 0;
    bool sendEnd = false, rcvEof = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // POLLOUT is asked for only while there may be something to write. An idle socket is
        // nearly always writable, and poll would otherwise return at once and spin.
        pollfd p[2] = {
            {s.fd, short(POLLIN | (sendEnd ? 0 : POLLOUT)), 0},
            {r.fd, short((rcvEof ? 0 : POLLIN) | (ackPos < ack.size() ? POLLOUT : 0)), 0}};
        if (s.fd < 0) p[0].fd = -1;
        if (r.fd < 0) p[1].fd = -1;
        // poll skips negative descriptors, so one end can be closed while the other finishes.
        if (p[0].fd < 0 && p[1].fd < 0) break;
        ::poll(p, 2, 1000);
        // Sender: blocks out, acknowledgements in.
        if (s.fd >= 0 && (p[0].revents & POLLOUT) && !sendEnd) {
            // send may take only part of a block, so the next one is fetched after the last byte
            // has gone.
            if (blockPos == block.size()) {
                // Checked between blocks, so an early close falls on a block boundary.
                if (snd.sent() >= stopAfter) {
                    ::close(s.fd);
                    s.fd = -1;
                    continue;
                }
                snd.nextBlock(&block);
                blockPos = 0;
                // An empty block means the end of the file. Only the writing side is shut, since
                // the last acknowledgements still have to come in.
                if (block.isEmpty()) {
                    ::shutdown(s.fd, SHUT_WR);
                    sendEnd = true;
                }
            }
            // MSG_NOSIGNAL makes writing to a closed peer an error instead of a SIGPIPE that would
            // end the test program.
            const ssize_t w = ::send(s.fd, block.constData() + blockPos,
                                     size_t(block.size() - blockPos), MSG_NOSIGNAL);
            if (w > 0) blockPos += int(w);
        }
        if (s.fd >= 0 && (p[0].revents & (POLLIN | POLLHUP))) {
            char buf[64];
            const ssize_t n = ::recv(s.fd, buf, sizeof buf, 0);
            // acks returns true once the final total has been read, however the bytes were split.
            if (n > 0 && snd.acks(buf, int(n))) out.senderDone = true;
            if (n == 0 || out.senderDone) {
                ::close(s.fd);
                s.fd = -1;
            }
        }
        // Receiver: chunks in, acknowledgements out.
        if (r.fd >= 0 && (p[1].revents & (POLLIN | POLLHUP)) && !rcvEof) {
            char buf[8192];
            const ssize_t n = ::recv(r.fd, buf, sizeof buf, 0);
            if (n > 0) {
                EXPECT_TRUE(rcv.chunk(buf, int(n), &sendAck));
                if (!sendAck.isEmpty()) {
                    EXPECT_EQ(ackPos, ack.size()) << "an acknowledgement while one is in flight";
                    ack = sendAck;
                    ackPos = 0;
                }
            } else if (n == 0 || (n < 0 && errno != EAGAIN)) {
                // The end is only noted here; finish waits until a pending acknowledgement has
                // gone out.
                rcvEof = true;
            }
        }
        if (r.fd >= 0 && ackPos < ack.size()) {
            const ssize_t w =
                ::send(r.fd, ack.constData() + ackPos, size_t(ack.size() - ackPos), MSG_NOSIGNAL);
            if (w > 0) ackPos += int(w);
            // The peer is gone, so the rest is dropped; otherwise the loop would wait for it until
            // the deadline.
            if (w < 0 && errno != EAGAIN) ackPos = ack.size();
            if (ackPos == ack.size()) {
                // Telling the receiver that its acknowledgement has left may bring the next one,
                // such as a final total held back meanwhile.
                rcv.drained(&sendAck);
                if (!sendAck.isEmpty()) {
                    ack = sendAck;
                    ackPos = 0;
                }
            }
        }
        if (r.fd >= 0 && rcvEof && ackPos == ack.size()) {
            out.finish = rcv.finish();
            out.received = rcv.total();
            ::close(r.fd);
            r.fd = -1;
        }
    }
    return out;
}
} // namespace

TEST(DccTransfer, AcknowledgementRule) {
    zarntest::ScratchDir dir("zpel-dcc");
    zPelDccReceiver r;
    ASSERT_EQ(r.open(dir.path().c_str(), "f", false, 300), 0);
    const std::string data(300, 'x');
    QByteArray ack;
    // Totals 100, 128, 200, 256: acknowledged at 128 and 256, the second
    // only because the first drained in between.
    ASSERT_TRUE(r.chunk(data.data(), 100, &ack));
    EXPECT_TRUE(ack.isEmpty());
    r.chunk(data.data(), 28, &ack);
    EXPECT_EQ(ack, zPelDccReceiver::ackBytes(128));
    r.chunk(data.data(), 72, &ack);
    EXPECT_TRUE(ack.isEmpty());
    r.drained(&ack);
    EXPECT_TRUE(ack.isEmpty()); // 200 waits for a multiple of 128
    r.chunk(data.data(), 56, &ack);
    EXPECT_EQ(ack, zPelDccReceiver::ackBytes(256));
    // The final total arrives while 256 is in flight: sent once it drains.
    r.chunk(data.data(), 44, &ack);
    EXPECT_TRUE(ack.isEmpty());
    r.drained(&ack);
    EXPECT_EQ(ack, zPelDccReceiver::ackBytes(300));
    // finish returns 0 when the bytes match the announced size, a negative value when they are too
    // few and a positive one when too many.
    EXPECT_EQ(r.finish(), 0);
    EXPECT_EQ(readText(dir / "f"), data);

    // Network order, modulo 2^32.
    EXPECT_EQ(zPelDccReceiver::ackBytes(0x1'0000'0102ull), QByteArray("\0\0\1\2", 4));
    // No size announced: multiples of 128 only.
    zPelDccReceiver n;
    // A size of 0 means none was announced, so 130 bytes are neither a final total nor a multiple
    // of 128.
    ASSERT_EQ(n.open(dir.path().c_str(), "g", false, 0), 0);
    n.chunk(data.data(), 130, &ack);
    EXPECT_TRUE(ack.isEmpty());
    EXPECT_EQ(n.finish(), 1); // longer than announced
}

TEST(DccTransfer, SenderReadsAcknowledgementsInPieces) {
    zarntest::ScratchDir dir("zpel-dcc");
    std::ofstream(dir / "src", std::ios::binary) << pattern(4096);
    zPelDccSender s;
    ASSERT_EQ(s.open((dir / "src").c_str()), 0);
    QByteArray b;
    // The file is exactly two blocks long, so its end shows only as a third, empty block, for
    // which nextBlock still returns true.
    for (int want : {2048, 2048, 0}) {
        ASSERT_TRUE(s.nextBlock(&b));
        EXPECT_EQ(b.size(), want);
    }
    // Two four-byte totals are fed as 3, 4 and 1 bytes. After seven the first is complete and
    // three bytes of the second are held; the eighth completes 4096, the file's size.
    const QByteArray a = zPelDccReceiver::ackBytes(2048) + zPelDccReceiver::ackBytes(4096);
    EXPECT_FALSE(s.acks(a.constData(), 3));
    EXPECT_FALSE(s.acks(a.constData() + 3, 4));
    EXPECT_EQ(s.lastAck(), 2048u);
    EXPECT_TRUE(s.acks(a.constData() + 7, 1));
}

TEST(DccTransfer, ReceivedFileIsOpenedSafely) {
    zarntest::ScratchDir dir("zpel-dcc");
    std::ofstream(dir / "old", std::ios::binary) << "previous contents";
    ASSERT_EQ(::symlink((dir / "old").c_str(), (dir / "link").c_str()), 0);
    zPelDccReceiver r;
    EXPECT_EQ(r.open(dir.path().c_str(), "old", false, 1), EEXIST); // ask first
    EXPECT_EQ(r.open(dir.path().c_str(), "link", false, 1), EEXIST);
    EXPECT_EQ(r.open(dir.path().c_str(), "link", true, 1), ELOOP); // never through a link
    EXPECT_EQ(readText(dir / "old"), "previous contents");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Opening a FIFO for writing can block until a reader appears, so it must be refused even when
    // replacing is allowed.
    EXPECT_NE(r.open(dir.path().c_str(), "fifo", true, 1), 0);
    ASSERT_EQ(r.open(dir.path().c_str(), "old", true, 1), 0); // replaced: truncated
    QByteArray ack;
    r.chunk("z", 1, &ack);
    EXPECT_EQ(r.finish(), 0);
    EXPECT_EQ(readText(dir / "old"), "z");

    zPelDccSender s;
    std::ofstream(dir / "empty", std::ios::binary); // NOLINT(bugprone-unused-raii): an empty file
    // An empty file is turned down when opened, before any offer could be made.
    EXPECT_EQ(s.open((dir / "empty").c_str()), EINVAL);
    EXPECT_EQ(s.open((dir / "missing").c_str()), ENOENT);
}

TEST(DccTransfer, WholeTransfersOverLoopback) {
    zarntest::ScratchDir dir("zpel-dcc");
    // One byte, exactly one block, two blocks and 904 bytes, and 512 full blocks.
    for (size_t size : {size_t(1), size_t(2048), size_t(5000), size_t(1) << 20}) {
        const std::string data = pattern(size);
        std::ofstream(dir / "src", std::ios::binary | std::ios::trunc) << data;
        zPelDccSender snd;
        ASSERT_EQ(snd.open((dir / "src").c_str()), 0);
        zPelDccReceiver rcv;
        const std::string name = "dst" + std::to_string(size);
        ASSERT_EQ(rcv.open(dir.path().c_str(), name.c_str(), false, snd.size()), 0);
        const Outcome o = transfer(snd, rcv);
        EXPECT_EQ(o.finish, 0) << size;
        EXPECT_EQ(o.received, size);
        EXPECT_TRUE(o.senderDone) << "final total acknowledged, " << size;
        // Compared inside EXPECT_TRUE so that a mismatch does not print up to a megabyte of data.
        EXPECT_TRUE(readText(dir / name) == data) << size;
    }
}

TEST(DccTransfer, PeerClosingEarlyKeepsThePartialFile) {
    zarntest::ScratchDir dir("zpel-dcc");
    const std::string data = pattern(100000);
    std::ofstream(dir / "src", std::ios::binary) << data;
    zPelDccSender snd;
    ASSERT_EQ(snd.open((dir / "src").c_str()), 0);
    zPelDccReceiver rcv;
    ASSERT_EQ(rcv.open(dir.path().c_str(), "part", false, snd.size()), 0);
    // 6144 is three blocks of 2048, so the sender closes before fetching a fourth.
    const Outcome o = transfer(snd, rcv, 6144);
    EXPECT_LT(o.finish, 0); // short
    EXPECT_FALSE(o.senderDone);
    EXPECT_EQ(o.received, 6144u);
    // Kept under a name that says it is not whole.
    EXPECT_EQ(readText(dir / "part.part"), data.substr(0, 6144));
    EXPECT_FALSE(std::filesystem::exists(dir / "part"));
}
