// zpel-dcc-driver: one DCC chat or file window offscreen against a peer on
// loopback, set up the way the main window sets it up; prints every line
// the window shows ("| " and the line, bytes outside 0x20-0x7E as \xHH) and
// exits once the window is done.
//   send PATH OFFERFILE            listen, write the offer's " addr port size"
//   receive NETADDR DIR NAME [replace]  open DIR/NAME, connect to NETADDR
//   chat-listen OFFERFILE LINE...  listen; type the lines once connected
//   chat-connect NETADDR LINE...   the same, connecting
// A typed line "close" presses Close once the peer has said "bye".  Exit 0, 2 on a usage or open
// error, 3 when 30 s (scaled by ZARN_WAIT_SCALE) pass.
#include <QPointer>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "wait_scale.h"
#include "xApplication.h"
#include "xResources.h"
#include "zPelDccChatFrame.h"
#include "zPelDccFile.h"
#include "zPelDccOffer.h"

namespace {
void print(const QByteArray& line) {
    std::string out = "| ";
    for (char ch : line) {
        const unsigned char c = uchar(ch);
        if (c == '\n' || c == '\r') continue;
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += c < 0x20 || c > 0x7E ? std::string(hex) : std::string(1, char(c));
    }
    std::printf("%s\n", out.c_str());
    std::fflush(stdout);
}

bool finalLine(const QByteArray& line) {
    return line.contains("Connection Closed") || line.contains("may close") ||
           line.contains("onnection Failed");
}

void quitSoon() {
    QTimer::singleShot(0, qApp, [] { qApp->quit(); });
}

class DriverFile : public zPelDccFile {
  public:
    using zPelDccFile::zPelDccFile;

  protected:
    void putLine(const QByteArray& line) override {
        print(line);
        zPelDccFile::putLine(line);
        if (finalLine(line)) quitSoon();
    }
};

class DriverChat : public zPelDccChatFrame {
  public:
    DriverChat(std::vector<QByteArray> lines)
        : zPelDccChatFrame(&xWidgetResInfo::root(), nullptr, "peer"), lines_(std::move(lines)) {}

  protected:
    void putLine(const QByteArray& line) override {
        print(line);
        zPelDccChatFrame::putLine(line);
        if (line.contains("Connection Closed")) quitSoon();
        if (line == "Connected!!") QTimer::singleShot(0, this, [this] { type(); });
        if (line == "<peer> bye" && closeOnBye_)
            QTimer::singleShot(0, this, [this] {
                buttonPressed(0);
                quitSoon();
            });
    }

  private:
    void type() {
        for (const QByteArray& l : lines_) {
            if (l == "close") {
                closeOnBye_ = true;
                return;
            }
            inputLine()->setText(l.constData());
            gotKeyboardInput();
        }
    }
    std::vector<QByteArray> lines_;
    bool closeOnBye_ = false;
};

void writeOffer(const char* file, const sockaddr_in& name, std::uint64_t size) {
    std::ofstream out(file);
    out << ' ' << zPelDccOffer::address(ntohl(name.sin_addr.s_addr)).constData() << ' '
        << ntohs(name.sin_port) << ' ' << size << '\n';
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    const char* none[] = {nullptr};
    int qargc = 1;
    xResources resources(none, nullptr, 0, &qargc, argv, nullptr);
    xApplication app(qargc, argv);
    const std::string mode = argv[1];
    const in_addr lo{htonl(INADDR_LOOPBACK)};
    QTimer::singleShot(zarn_scaled(30000), &app, [] { std::exit(3); });
    QPointer<QObject> window;

    if (mode == "send" && argc == 4) {
        auto file = std::make_unique<zPelDccSender>();
        if (const int e = file->open(argv[2])) {
            std::printf("open: %s\n", std::strerror(e));
            return 2;
        }
        auto* w = new DriverFile(&xWidgetResInfo::root(), argv[2], nullptr, "peer");
        window = w;
        const char* offerFile = argv[3];
        QObject::connect(w, &zPelDccFile::initiateDCCFile, [offerFile](zPelDccFile* f) {
            writeOffer(offerFile, f->socketName(), f->fileSize());
        });
        if (const int e = w->accept(std::move(file), lo)) return e;
    } else if (mode == "receive" && (argc == 5 || argc == 6)) {
        const zPelDccOffer::FileOffer o = zPelDccOffer::readFileOffer(" x" + QByteArray(argv[2]));
        auto file = std::make_unique<zPelDccReceiver>();
        if (const int e = file->open(argv[3], argv[4], argc == 6, o.size)) {
            std::printf("open: %s\n", std::strerror(e));
            return 2;
        }
        auto* w = new DriverFile(&xWidgetResInfo::root(), argv[4], nullptr, "peer");
        window = w;
        w->connectTo(o.netAddr.constData(), std::move(file));
    } else if (mode == "chat-listen" || mode == "chat-connect") {
        auto* w = new DriverChat(std::vector<QByteArray>(argv + 3, argv + argc));
        window = w;
        if (mode == "chat-connect") {
            w->connectTo(argv[2]);
        } else {
            const char* offerFile = argv[2];
            QObject::connect(
                w, &zPelDccChatFrame::initiateDCCChat,
                [offerFile](zPelDccChatFrame* f) { writeOffer(offerFile, f->socketName(), 0); });
            if (const int e = w->accept(lo)) return e;
        }
    } else {
        return 2;
    }
    app.exec();
    delete window.data();
    return 0;
}
