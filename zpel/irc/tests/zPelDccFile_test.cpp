// The DCC file window at the edges a whole transfer does not reach: Stop
// while listening leaves nothing to connect to, and a file that became
// empty after the offer sends nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <unistd.h>

#include "scratch_dir.h"
#include "toolkit_env.h"
#include "zPelDccFile.h"

namespace {
class LinesFile : public zPelDccFile {
  public:
    LinesFile() : zPelDccFile(&xWidgetResInfo::root(), "f", nullptr, "peer") {}
    QList<QByteArray> lines;

  protected:
    void putLine(const QByteArray& line) override {
        lines.append(line);
        zPelDccFile::putLine(line);
    }
};

// A plain client socket connecting to port on loopback: 0 or the errno.
int connectTo(int port, int* fd) {
    *fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(*fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 0 : errno;
}

std::unique_ptr<zPelDccSender> openSender(const std::string& path) {
    std::ofstream(path) << "some bytes";
    auto s = std::make_unique<zPelDccSender>();
    EXPECT_EQ(s->open(path.c_str()), 0);
    return s;
}
} // namespace

TEST(DccFile, StopWhileListeningLeavesNothingToConnectTo) {
    testApp();
    zarntest::ScratchDir dir;
    QPointer<LinesFile> w = new LinesFile;
    ASSERT_EQ(w->accept(openSender(dir.path() + "/f"), in_addr{htonl(INADDR_LOOPBACK)}), 0);
    const int port = ntohs(w->socketName().sin_port);
    ASSERT_NE(port, 0);
    ASSERT_TRUE(w->lines.value(0).startsWith("Waiting connection on socket: 127.0.0.1:"));
    w->buttonPressed(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    int fd = -1;
    EXPECT_EQ(connectTo(port, &fd), ECONNREFUSED);
    ::close(fd);
}

TEST(DccFile, FileEmptiedAfterTheOfferSendsNothing) {
    testApp();
    zarntest::ScratchDir dir;
    LinesFile w;
    const std::string path = dir.path() + "/f";
    ASSERT_EQ(w.accept(openSender(path), in_addr{htonl(INADDR_LOOPBACK)}), 0);
    std::filesystem::resize_file(path, 0);
    int fd = -1;
    ASSERT_EQ(connectTo(ntohs(w.socketName().sin_port), &fd), 0);
    ASSERT_TRUE(waitFor([&] { return w.lines.contains("Empty File!"); }));
    EXPECT_EQ(w.lines.mid(1), (QList<QByteArray>{"Connected!!", "Empty File!",
                                                 "You may close this window any time now\n"}));
    char c;
    EXPECT_EQ(::read(fd, &c, 1), 0) << "the window hung up without a byte";
    ::close(fd);
}
