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
        // Goes through unsigned char, since a signed char would turn bytes above 0x7F into
        // negative numbers and break the range test and the two-digit hex.
        const unsigned char c = uchar(ch);
        // A backslash in the text comes out as \x5c, so it cannot be mistaken for the start of an
        // escape.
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

// Drops line ends so that each call gives one output line, and flushes so that a reader on a pipe
// sees it at once.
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
        // Kept for the whole run, so an until step is also met by a line shown before it began.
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
    // Installed on the application, it sees the events of other objects, acts on Show alone, and
    // returns false throughout so the event still reaches its receiver.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show) return false;
        if (auto* box = qobject_cast<xMessageBox*>(o)) {
            print("box ", (box->windowTitle() + ": " + box->label()->text()).toUtf8());
            // The answer waits for a later turn of the event loop, because the box is still being
            // shown. With the box as context, the timer is dropped if the box is deleted first.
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

// Keeps handling events for the given real time, without the scaling that runUntil applies. Zero
// or less returns at once.
void runFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                        int(ms - t.elapsed()));
}

// Tests the condition before the clock, so one that already holds gives true without handling an
// event. The limit is adjusted by zarn_scaled, and the condition is tested again after each pass.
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

// Matches the button's id, not its position, and returns right after the click, so the row is not
// touched again if the click closed its window.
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
    // Turns null when the window is deleted, which makes check() do nothing from then on.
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

// The pointers given by options refer to argv, and null means the option was not given; for
// kickText that makes the kick-message dialog end as declined.
struct Options {
    const char* nick = "";
    const char* defaultsFile = nullptr;
    const char* kickText = nullptr;
    const char* server = nullptr;
};

// Reads the one-letter options; the index of the first other argument, or -1.
int parseOptions(int argc, char** argv, Options& o) {
    int i = 1;
    // An option is one dash, one letter and a value after it. "--nicks" has a third character and
    // ends the loop, which leaves it for main. With "-n bob chan type:hi", i goes from 1 to 3 and
    // 3 is returned.
    for (; i + 1 < argc && argv[i][0] == '-' && argv[i][1] && !argv[i][2]; i += 2) {
        const char* value = argv[i + 1];
        switch (argv[i][1]) {
        case 'n':
            o.nick = value;
            break;
        case 'd':
            o.defaultsFile = value;
            break;
        case 'k':
            o.kickText = value;
            break;
        case 's':
            o.server = value;
            break;
        default:
            return -1;
        }
    }
    return i < argc ? i : -1;
}

bool loadDefaults(xDefaults& defaults, const char* name) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(nullptr, &std::fclose);
    if (name) {
        file.reset(std::fopen(name, "r"));
        if (!file) {
            std::perror(name);
            return false;
        }
    }
    // Without a name the stream is null and load still runs; the unique_ptr calls fclose just for
    // a stream that was opened.
    defaults.load(file.get(), nullptr);
    return true;
}

// --nicks: the Nickname dialog's list, then what each "next" gives.
int runNicks(int first, int argc, char** argv) {
    zPelNickQuery q(&xWidgetResInfo::root(), nullptr, "Nickname");
    std::string items;
    for (int k = 0; k < q.list()->count(); ++k)
        items += "[" + q.list()->itemText(k).toStdString() + "]";
    std::printf("%s\n", items.c_str());
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "next") != 0) return usage();
        const char* n = q.nextNick();
        std::printf("%s\n", n ? n : "(none)");
    }
    return 0;
}

void printWritten(const QByteArray& line) {
    print("> ", line);
}

// A live connection to HOST:PORT that registers as the nick, answers PING
// and hands every other message to the owner.
class ServerLink {
  public:
    ServerLink(zPelTestOwner& owner, const char* nick) : owner_(owner), nick_(nick) {}

    // 0 when the connection is under way, else the exit code.
    int open(const char* hostPort) {
        const QByteArray hp(hostPort);
        // Split at the last colon, so "::1:6667" gives host "::1" and port "6667". A missing colon
        // gives -1 and an empty host gives 0; both end in the usage text.
        const int colon = hp.lastIndexOf(':');
        if (colon <= 0) return usage();
        const QByteArray host = hp.left(colon), port = hp.mid(colon + 1);
        int error = 0;
        socket_ = std::make_unique<zPelSocket>(&xWidgetResInfo::root(), nullptr, host.constData(),
                                               port.constData(), nullptr, nullptr, nullptr, &error);
        if (error) {
            std::printf("error %d\n", error);
            return 1;
        }
        zPelSocket* s = socket_.get();
        QObject::connect(s, &zPelSocket::sendToServer,
                         [](const char* line) { printWritten(QByteArray(line)); });
        QObject::connect(s, &xSocketTCP::socketClosed, [this] { closed_ = true; });
        QObject::connect(s, &xSocketTCP::status, [this](int status) { connected(status); });
        QObject::connect(s, &zPelSocket::ircServerMessage, [this](zPelMessage* m) { received(m); });
        return 0;
    }

    bool waitRegistered() {
        // A closed connection ends the wait early, so registered_ is tested again to tell the two
        // outcomes apart.
        if (!runUntil([this] { return registered_ || closed_; }, 20000) || !registered_) {
            std::printf("not registered\n");
            return false;
        }
        return true;
    }

    // Written lines leave before the connection closes: the write notifier
    // of a connected socket fires at once.
    void close() {
        for (int k = 0; k < 20 && !closed_; ++k)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        socket_->disconnectTCP();
    }

  private:
    void connected(int status) {
        if (status != 0) {
            std::printf("error %d\n", status);
            // Lets waitRegistered give up at once instead of waiting out its limit.
            closed_ = true;
            return;
        }
        zPelMsgDispatch::instance().setSocket(socket_.get());
        const QByteArray n(nick_);
        // For the nick bob this writes "NICK bob" and "USER bob 0 * :bob". The lines go straight
        // to the socket and are printed here.
        for (const QByteArray& line : {"NICK " + n + "\n", "USER " + n + " 0 * :" + n + "\n"}) {
            printWritten(line);
            socket_->sendToSocket(line.constData());
        }
    }

    void received(zPelMessage* m) {
        if (m->rspCode == 1) registered_ = true;
        // A PING is answered here with the text found in srcAddr and does not reach the owner; the
        // message with code 1 above is still passed on.
        if (m->rspCode == zPelCommands::PING && m->msgTyp == zPelMessage::Plain) {
            zPelMessage pong;
            pong.rspCode = zPelCommands::PONG;
            pong.msgStr = m->srcAddr;
            socket_->sendIrcServerMessage(&pong);
            return;
        }
        owner_.recvMessage(m);
    }

    zPelTestOwner& owner_;
    const char* nick_;
    std::unique_ptr<zPelSocket> socket_;
    bool registered_ = false, closed_ = false;
};

// Runs the steps against one window; 0, or the code of the first failed one.
class StepRunner {
  public:
    // parser_ hands its records to the owner and prints whether somebody took them. The check in
    // the body prints a caption the window already has before the first step.
    StepRunner(zPelTestOwner& owner, zPelMessageFrame* frame)
        : owner_(owner), frame_(frame), watch_{frame, QString()}, parser_([&owner](zPelMessage* m) {
              std::printf("%s\n", owner.recvMessage(m) ? "taken" : "passed");
          }) {
        watch_.check();
    }

    int run(int first, int argc, char** argv) {
        int rc = 0;
        for (int i = first; i < argc && rc == 0; ++i) {
            rc = step(QByteArray(argv[i]));
            // Delivers what the step queued, so its output comes before that of the next step;
            // this happens after a failing step too.
            QCoreApplication::processEvents();
            for (; chats_ < owner_.chatRequests(); ++chats_)
                print("chat ", owner_.channelText());
            watch_.check();
        }
        return rc;
    }

  private:
    int step(const QByteArray& step) {
        // Split at the first colon, so the argument may hold more of them: "recv::srv 001 bob :hi"
        // gives kind "recv" and argument ":srv 001 bob :hi".
        const int colon = step.indexOf(':');
        if (colon < 0) return usage();
        const QByteArray kind = step.left(colon), arg = step.mid(colon + 1);
        // Looked up again at each step, as an earlier one may have closed the window. A step that
        // needs a missing window or box falls through to "cannot" and code 2.
        zPelChanNickBox* box = frame_ ? frame_->nickBox() : nullptr;
        if (kind == "type" && frame_) {
            frame_->inputLine()->setText(arg.constData());
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
            QCoreApplication::sendEvent(frame_->inputLine(), &press);
        } else if (kind == "recv") {
            // The parser takes raw stream data, so the line gets its end here if the argument has
            // none.
            const QByteArray line = arg.endsWith('\n') ? arg : arg + "\n";
            parser_.rawData(line.constData(), line.size());
        } else if (kind == "button" && frame_) {
            if (!clickButton(frame_->buttonRow(), arg.toInt()))
                std::printf("no button %s\n", arg.constData());
        } else if (kind == "nick" && box) {
            box->combo()->setText(arg.constData());
        } else if (kind == "nickbutton" && box) {
            if (!clickButton(box->buttons(), arg.toInt()))
                std::printf("no button %s\n", arg.constData());
        } else if (kind == "wait") {
            runFor(arg.toInt());
        } else if (kind == "until") {
            return waitShown(arg);
        } else {
            std::printf("cannot %s\n", step.constData());
            return 2;
        }
        return 0;
    }

    static int waitShown(const QByteArray& text) {
        const auto seen = [&text] {
            for (const QByteArray& l : shown)
                if (l.contains(text)) return true;
            return false;
        };
        if (runUntil(seen, 20000)) return 0;
        print("timeout ", text);
        return 1;
    }

    zPelTestOwner& owner_;
    QPointer<zPelMessageFrame> frame_;
    CaptionWatch watch_;
    zPelParser parser_;
    int chats_ = 0;
};
} // namespace

int main(int argc, char** argv) {
    Options o;
    int i = parseOptions(argc, argv, o);
    if (i < 0) return usage();
    // Qt reads the platform choice when the application object is built, so it must be set before
    // that; a value from the caller is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const char* builtIn[] = {nullptr};
    int zero = 0;
    xResources resources(builtIn, nullptr, 0, &zero, argv, nullptr);
    int qtArgc = 1;
    xApplication app(qtArgc, argv);
    xDefaults defaults;
    if (!loadDefaults(defaults, o.defaultsFile)) return 1;
    Answerer answerer(nullptr, o.kickText);
    app.installEventFilter(&answerer);
    if (std::strcmp(argv[i], "--nicks") == 0) return runNicks(i + 1, argc, argv);

    zPelTestOwner owner(&defaults);
    // The kick dialog does not exist until the owner is built, hence a filter made at this point.
    Answerer kickAnswer(owner.kickQuery(), o.kickText);
    app.installEventFilter(&kickAnswer);
    owner.nickQuery()->setNick(o.nick);
    // Set before the window is made, or makeNewMsgFrame would build a plain frame whose lines are
    // neither printed nor recorded.
    owner.setFactory([](QWidget* parent, const char* name) -> zPelMessageFrame* {
        return new HarnessFrame(&xWidgetResInfo::root(), parent, name);
    });

    // Declared after owner and so destroyed before it, since the link holds a reference to the
    // owner.
    std::unique_ptr<ServerLink> link;
    if (!o.server) {
        owner.connectOffline(printWritten);
    } else {
        link = std::make_unique<ServerLink>(owner, o.nick);
        if (const int rc = link->open(o.server)) return rc;
    }

    QPointer<zPelMessageFrame> frame = owner.makeNewMsgFrame(nullptr, argv[i]);
    frame->show();
    StepRunner steps(owner, frame);
    if (link && !link->waitRegistered()) return 1;
    const int rc = steps.run(i + 1, argc, argv);
    // Deferred deletions (a closed window) run before the owner goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Comes after the deferred deletions, so the connection is still there while a closed window
    // goes away.
    if (link) link->close();
    return rc;
}
