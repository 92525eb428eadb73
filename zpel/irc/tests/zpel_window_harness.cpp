// zpel-window-harness: hosts one conversation window offscreen and drives it
// by steps; prints what goes to the wire, to the text window, to the member
// box's caption and to message boxes.  Bytes outside 0x20-0x7E, '\' and '|'
// are written as \xHH.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "wait_scale.h"
#include "xApplication.h"
#include "xDefaults.h"
#include "xMessageBox.h"
#include "xResources.h"
#include "zPelCommands.h"
#include "zPelMsgDispatch.h"
#include "zPelParser.h"
#include "zPelSocket.h"
#include "zPelTestOwner.h"

namespace {
std::string escaped(const QByteArray& bytes) {
    std::string out;
    for (char ch : bytes) {
        const unsigned char c = uchar(ch);
        if (c < 0x20 || c > 0x7E || c == '\\' || c == '|') {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

void print(const char* tag, const QByteArray& text) {
    QByteArray t = text;
    t.replace('\r', QByteArray());
    t.replace('\n', QByteArray());
    std::printf("%s%s\n", tag, escaped(t).c_str());
    std::fflush(stdout);
}

std::vector<QByteArray> shown; // every line of the window, for until:

class HarnessFrame : public zPelMessageFrame {
  public:
    using zPelMessageFrame::zPelMessageFrame;

  protected:
    void showLine(const QByteArray& line) override {
        print("| ", line);
        shown.push_back(line);
        zPelMessageFrame::showLine(line);
    }
};

// Answers every message box at once, and the kick-message dialog with the
// -k text (declined without one).
class Answerer : public QObject {
  public:
    Answerer(zPelLineEditQuery* kick, const char* kickText) : kick_(kick), kickText_(kickText) {}

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show) return false;
        if (auto* box = qobject_cast<xMessageBox*>(o)) {
            print("box ", (box->windowTitle() + ": " + box->label()->text()).toUtf8());
            QTimer::singleShot(0, box, [box] { box->done(1); });
        } else if (o == kick_) {
            auto* q = kick_;
            const char* text = kickText_;
            QTimer::singleShot(0, q, [q, text] {
                if (text) {
                    q->setText(text);
                    q->done(1);
                } else {
                    q->done(0);
                }
            });
        }
        return false;
    }

  private:
    zPelLineEditQuery* kick_;
    const char* kickText_;
};

void runFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                        int(ms - t.elapsed()));
}

bool runUntil(const std::function<bool()>& done, int ms) {
    const int limit = zarn_scaled(ms);
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() >= limit) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

bool clickButton(xPshBtnFrame* row, int id) {
    if (!row) return false;
    for (xPshBtn* b : row->buttons())
        if (b->id() == id) {
            b->click();
            return true;
        }
    return false;
}

int usage() {
    std::fputs("usage: zpel-window-harness [-n NICK] [-d DEFAULTS] [-k TEXT] [-s HOST:PORT] "
               "NAME STEP...\n"
               "       zpel-window-harness [-d DEFAULTS] --nicks [next]...\n"
               "steps: type:TEXT recv:LINE button:ID nick:TEXT nickbutton:ID wait:MS "
               "until:TEXT\n",
               stderr);
    return 2;
}

// The member box's caption, printed when it changed.
struct CaptionWatch {
    QPointer<zPelMessageFrame> frame;
    QString last;
    void check() {
        if (!frame || !frame->nickBox()) return;
        const QString c = frame->nickBox()->windowTitle();
        if (c == last) return;
        last = c;
        print("members ", c.toUtf8());
    }
};
} // namespace

int main(int argc, char** argv) {
    const char *nick = "", *defaultsFile = nullptr, *kickText = nullptr, *server = nullptr;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-' && argv[i][1] && !argv[i][2]; i += 2) {
        switch (argv[i][1]) {
        case 'n':
            nick = argv[i + 1];
            break;
        case 'd':
            defaultsFile = argv[i + 1];
            break;
        case 'k':
            kickText = argv[i + 1];
            break;
        case 's':
            server = argv[i + 1];
            break;
        default:
            return usage();
        }
    }
    if (i >= argc) return usage();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const char* builtIn[] = {nullptr};
    int zero = 0;
    xResources resources(builtIn, nullptr, 0, &zero, argv, nullptr);
    int qtArgc = 1;
    xApplication app(qtArgc, argv);
    xDefaults defaults;
    std::unique_ptr<FILE, int (*)(FILE*)> file(nullptr, &std::fclose);
    if (defaultsFile) {
        file.reset(std::fopen(defaultsFile, "r"));
        if (!file) {
            std::perror(defaultsFile);
            return 1;
        }
    }
    defaults.load(file.get(), nullptr);
    Answerer answerer(nullptr, kickText);
    app.installEventFilter(&answerer);

    if (std::strcmp(argv[i], "--nicks") == 0) {
        zPelNickQuery q(&xWidgetResInfo::root(), nullptr, "Nickname");
        std::string items;
        for (int k = 0; k < q.list()->count(); ++k)
            items += "[" + q.list()->itemText(k).toStdString() + "]";
        std::printf("%s\n", items.c_str());
        for (++i; i < argc; ++i) {
            if (std::strcmp(argv[i], "next") != 0) return usage();
            const char* n = q.nextNick();
            std::printf("%s\n", n ? n : "(none)");
        }
        return 0;
    }

    zPelTestOwner owner(&defaults);
    Answerer kickAnswer(owner.kickQuery(), kickText);
    app.installEventFilter(&kickAnswer);
    owner.nickQuery()->setNick(nick);
    owner.setFactory([](QWidget* parent, const char* name) -> zPelMessageFrame* {
        return new HarnessFrame(&xWidgetResInfo::root(), parent, name);
    });

    std::unique_ptr<zPelSocket> socket;
    bool registered = false, closed = false;
    const auto written = [](const QByteArray& line) { print("> ", line); };
    if (!server) {
        owner.connectOffline(written);
    } else {
        const QByteArray hp(server);
        const int colon = hp.lastIndexOf(':');
        if (colon <= 0) return usage();
        const QByteArray host = hp.left(colon), port = hp.mid(colon + 1);
        int error = 0;
        socket = std::make_unique<zPelSocket>(&xWidgetResInfo::root(), nullptr, host.constData(),
                                              port.constData(), nullptr, nullptr, nullptr, &error);
        if (error) {
            std::printf("error %d\n", error);
            return 1;
        }
        zPelSocket* s = socket.get();
        QObject::connect(s, &zPelSocket::sendToServer,
                         [&written](const char* line) { written(QByteArray(line)); });
        QObject::connect(s, &xSocketTCP::socketClosed, [&closed] { closed = true; });
        QObject::connect(s, &xSocketTCP::status, [s, nick, &closed, &written](int status) {
            if (status != 0) {
                std::printf("error %d\n", status);
                closed = true;
                return;
            }
            zPelMsgDispatch::instance().setSocket(s);
            const QByteArray n(nick);
            for (const QByteArray& line : {"NICK " + n + "\n", "USER " + n + " 0 * :" + n + "\n"}) {
                written(line);
                s->sendToSocket(line.constData());
            }
        });
        QObject::connect(s, &zPelSocket::ircServerMessage, [&](zPelMessage* m) {
            if (m->rspCode == 1) registered = true;
            if (m->rspCode == zPelCommands::PING && m->msgTyp == zPelMessage::Plain) {
                zPelMessage pong;
                pong.rspCode = zPelCommands::PONG;
                pong.msgStr = m->srcAddr;
                s->sendIrcServerMessage(&pong);
                return;
            }
            owner.recvMessage(m);
        });
    }

    QPointer<zPelMessageFrame> frame = owner.makeNewMsgFrame(nullptr, argv[i]);
    frame->show();
    CaptionWatch watch{frame, QString()};
    watch.check();
    if (server && (!runUntil([&] { return registered || closed; }, 20000) || !registered)) {
        std::printf("not registered\n");
        return 1;
    }

    zPelParser parser([&owner](zPelMessage* m) {
        std::printf("%s\n", owner.recvMessage(m) ? "taken" : "passed");
    });
    int rc = 0, chats = 0;
    for (++i; i < argc && rc == 0; ++i) {
        const QByteArray step(argv[i]);
        const int colon = step.indexOf(':');
        const QByteArray kind = step.left(colon),
                         arg = colon < 0 ? QByteArray() : step.mid(colon + 1);
        zPelChanNickBox* box = frame ? frame->nickBox() : nullptr;
        if (colon < 0) {
            rc = usage();
        } else if (kind == "type" && frame) {
            frame->inputLine()->setText(arg.constData());
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
            QCoreApplication::sendEvent(frame->inputLine(), &press);
        } else if (kind == "recv") {
            const QByteArray line = arg.endsWith('\n') ? arg : arg + "\n";
            parser.rawData(line.constData(), line.size());
        } else if (kind == "button" && frame) {
            if (!clickButton(frame->buttonRow(), arg.toInt()))
                std::printf("no button %s\n", arg.constData());
        } else if (kind == "nick" && box) {
            box->combo()->setText(arg.constData());
        } else if (kind == "nickbutton" && box) {
            if (!clickButton(box->buttons(), arg.toInt()))
                std::printf("no button %s\n", arg.constData());
        } else if (kind == "wait") {
            runFor(arg.toInt());
        } else if (kind == "until") {
            const auto seen = [&arg] {
                for (const QByteArray& l : shown)
                    if (l.contains(arg)) return true;
                return false;
            };
            if (!runUntil(seen, 20000)) {
                print("timeout ", arg);
                rc = 1;
            }
        } else {
            std::printf("cannot %s\n", step.constData());
            rc = 2;
        }
        QCoreApplication::processEvents();
        for (; chats < owner.chatRequests(); ++chats)
            print("chat ", owner.channelText());
        watch.check();
    }
    // Deferred deletions (a closed window) run before the owner goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (socket) {
        // Written lines leave before the connection closes: the write
        // notifier of a connected socket fires at once.
        for (int k = 0; k < 20 && !closed; ++k)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        socket->disconnectTCP();
    }
    return rc;
}
