// zpel-wire: test driver of the IRC protocol core and the text window.
// Every byte outside 0x20-0x7E, and '\' and '|', is written as \xHH.
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "xMultiLineWin.h"
#include "xResources.h"
#include "zPelAttributes.h"
#include "zPelCommands.h"
#include "zPelMsgDispatch.h"
#include "zPelParser.h"
#include "zPelSocket.h"

namespace {
// Runs one test command per process and prints what the protocol code made of its input, as
// escaped text on standard output. main picks the command from the first argument; parse and attr
// take their bytes from standard input, the others from the command line. The commands up to
// dispatch run without a QApplication, while window and connect share the resources and
// application that main sets up first. In dispatch a simulated clock and named receivers stand in
// for time and requesters. In connect a Client takes the socket's signals, answers through the
// same socket and ends the event loop.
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

// Seven fields joined by six bars. A '|' inside a text field leaves escaped() as \x7c, so
// splitting a line at '|' gives the fields back exactly.
std::string record(const zPelMessage& m) {
    return std::to_string(m.rspCode) + "|" + std::to_string(m.msgTyp) + "|" + escaped(m.rspStr) +
           "|" + escaped(m.srcNick) + "|" + escaped(m.srcAddr) + "|" + escaped(m.dstStr) + "|" +
           escaped(m.msgStr);
}

// Appends by length, so NUL bytes survive. A read error ends the loop just as end of input does.
QByteArray readAll(FILE* in) {
    QByteArray all;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0)
        all.append(buf, int(n));
    return all;
}

// A word that is a decimal number to its last character is the code itself; anything else is
// looked up by name. "12" gives 12, but "12x" stops strtol at the 'x' and goes to the lookup, as
// an empty word does.
int commandCodeOf(const char* word) {
    char* end = nullptr;
    const long v = std::strtol(word, &end, 10);
    if (*word && end && !*end) return int(v);
    return zPelCommands::code(word);
}

int usage() {
    std::fputs(
        "usage: zpel-wire parse [-c N] | attr | escapes [-m] [-2] TEXT | send WORD DST MSG |\n"
        "  code WORD | name CODE | caption N | window COLS ROWS BUFLEN [TEXT]... |\n"
        "  dispatch STEP... | connect [-q] HOST PORT NICK [SECONDS]\n",
        stderr);
    return 2;
}

int parseCmd(int chunk) {
    const QByteArray all = readAll(stdin);
    zPelParser parser([](zPelMessage* m) { std::printf("%s\n", record(*m).c_str()); });
    // Without a positive chunk size the input goes in as one piece. Otherwise it is cut without
    // regard to line ends: 10 bytes with -c 4 arrive as 4, 4 and 2, which exercises records split
    // between rawData calls.
    if (chunk <= 0) chunk = all.size() ? all.size() : 1;
    for (int i = 0; i < all.size(); i += chunk)
        parser.rawData(all.constData() + i, std::min(chunk, all.size() - i));
    return 0;
}

int windowCmd(int cols, int rows, int bufLen, const std::vector<const char*>& texts) {
    xMultiLineWin win(&xWidgetResInfo::root(), nullptr, "wire", cols, rows, bufLen);
    for (const char* t : texts)
        win.putString(t);
    int ok = 1, index = 0, count = 0;
    // row stays null for an empty window, so the loop is skipped and only the summary line is
    // printed.
    const QByteArray* row =
        win.lineCount() ? win.fromNewest(win.lineCount(), &index, &count) : nullptr;
    for (int i = 0; row && i < win.lineCount(); ++i) {
        std::printf("%s\n", escaped(*row).c_str());
        row = win.nextEntry(row, &ok);
    }
    std::printf("bottom %d count %d\n", win.bottomLineOfs(), win.lineCount());
    return 0;
}
} // namespace

// A requester of the dispatch steps.
class Receiver : public QObject {
    Q_OBJECT
  public:
    explicit Receiver(QByteArray name) : name_(std::move(name)) {}
  public slots:
    // dispatchCmd names this slot in a SLOT() string, so a change of name or signature must be
    // made there too; the compiler will not notice a mismatch.
    void ircRespMessageIn(zPelMessage* m) {
        std::printf("%s <- %d\n", name_.constData(), m->rspCode);
    }

  private:
    QByteArray name_;
};

namespace {
int dispatchCmd(const std::vector<const char*>& steps) {
    zPelMsgDispatch& d = zPelMsgDispatch::instance();
    qint64 now = 0;
    // The clock reads now by reference, so a wait step moves the dispatcher's time at once,
    // without sleeping.
    d.setClock([&now] { return now; });
    const auto sender = [](zPelMessage* m) {
        std::printf("> %s\n", escaped(zPelParser::formatLine(*m).chopped(1)).c_str());
    };
    d.setSender(sender);
    // Receivers are kept by name, so later steps with the same name reuse one object. They live
    // until the function returns, which lets a reply step reach a requester from an earlier req
    // step.
    std::map<QByteArray, std::unique_ptr<Receiver>> receivers;
    for (const char* step : steps) {
        const QList<QByteArray> f = QByteArray(step).split(':');
        if (f[0] == "req" && f.size() >= 4) {
            zPelMessage m;
            m.rspCode = commandCodeOf(f[2].constData());
            m.dstStr = f[3];
            // The split also cut the message at its own colons; joining the rest restores it.
            // "req:a:PRIVMSG:#x:hi:there" sends the text "hi:there".
            if (f.size() > 4) m.msgStr = f.mid(4).join(':');
            Receiver* r = nullptr;
            // The name "-" makes a request with neither receiver nor slot.
            if (f[1] != "-") {
                auto& slot = receivers[f[1]];
                if (!slot) slot = std::make_unique<Receiver>(f[1]);
                r = slot.get();
            }
            d.dispatchMsg(r, r ? SLOT(ircRespMessageIn(zPelMessage*)) : nullptr, &m);
        } else if (f[0] == "reply" && f.size() == 2) {
            zPelMessage m;
            m.msgTyp = zPelMessage::Plain;
            m.rspStr = f[1];
            // toInt gives 0 when the field is not a number, while rspStr keeps the field as
            // written.
            m.rspCode = f[1].toInt();
            std::printf("= %s\n", d.proccessResponse(&m) ? "true" : "false");
        } else if (f[0] == "off") {
            d.setSender(nullptr);
        } else if (f[0] == "on") {
            d.setSender(sender);
        } else if (f[0] == "wait" && f.size() == 2) {
            // The step counts seconds and the clock thousandths: "wait:5" adds 5000.
            now += f[1].toLongLong() * 1000;
        } else {
            // A bad step ends the run with status 2 and no "pending" line; the steps before it
            // have already taken effect.
            std::fprintf(stderr, "zpel-wire: bad step %s\n", step);
            return 2;
        }
    }
    std::printf("pending %d\n", d.pending());
    return 0;
}
} // namespace

// The connect command: registers, answers PINGs, shows every record's text
// in an offscreen text window.
class Client : public QObject {
    Q_OBJECT
  public:
    Client(bool quiet, const char* nick) : quiet_(quiet), nick_(nick) {}
    // Both pointers are filled in by main after construction, because the socket's constructor
    // already needs the client. write() and recvMessage() use them unchecked, so they must be set
    // before events are delivered.
    zPelSocket* socket = nullptr;
    xMultiLineWin* window = nullptr;

    // The line must end in a one-byte line end: chopped(1) takes it off for the echo, while the
    // socket gets the whole line.
    void write(const QByteArray& line) {
        if (!quiet_) std::printf("> %s\n", escaped(line.chopped(1)).c_str());
        socket->sendToSocket(line.constData());
    }

  public slots:
    // Status 0 starts the registration, NICK before USER. Any other value is printed and ends the
    // event loop with exit code 1.
    void connStatus(int status) {
        if (status != 0) {
            std::printf("error %d\n", status);
            QCoreApplication::exit(1);
            return;
        }
        write("NICK " + nick_ + "\n");
        write("USER " + nick_ + " 0 * :" + nick_ + "\n");
    }
    void recvMessage(zPelMessage* m) {
        if (!quiet_) std::printf("< %s\n", record(*m).c_str());
        window->putString(m->msgStr.constData());
        // The controller echoes the PING's argument as it came, line end
        // and all.
        if (m->rspCode == zPelCommands::PING && m->msgTyp == zPelMessage::Plain)
            write("PONG " + m->srcAddr + "\n");
    }
    void closed() {
        std::printf("closed\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

  private:
    bool quiet_;
    QByteArray nick_;
};

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string cmd = argv[1];
    std::vector<const char*> args(argv + 2, argv + argc);
    if (cmd == "parse") {
        int chunk = 0;
        if (args.size() == 2 && std::strcmp(args[0], "-c") == 0) chunk = std::atoi(args[1]);
        return parseCmd(chunk);
    }
    if (cmd == "attr") {
        const QByteArray out = zPelSocket::translateMessage(readAll(stdin), nullptr, nullptr);
        std::printf("%s\n", escaped(out).c_str());
        return 0;
    }
    if (cmd == "escapes") {
        bool mirc = false, ctcp2 = false;
        size_t i = 0;
        // The loop stops before the last argument, so the text itself may begin with '-': "escapes
        // -m -x" translates "-x".
        for (; i + 1 < args.size() && args[i][0] == '-'; ++i) {
            if (std::strcmp(args[i], "-m") == 0) mirc = true;
            if (std::strcmp(args[i], "-2") == 0) ctcp2 = true;
        }
        if (i + 1 != args.size()) return usage();
        std::printf("%s\n", escaped(translateEscapes(args[i], mirc, ctcp2)).c_str());
        return 0;
    }
    if (cmd == "send" && args.size() == 3) {
        zPelMessage m;
        m.rspCode = commandCodeOf(args[0]);
        m.dstStr = args[1];
        m.msgStr = args[2];
        std::printf("%s\n", escaped(zPelParser::formatLine(m)).c_str());
        return 0;
    }
    if (cmd == "code" && args.size() == 1) {
        std::printf("%d\n", zPelCommands::code(args[0]));
        return 0;
    }
    if (cmd == "name" && args.size() == 1) {
        std::printf("[%s]\n", zPelCommands::name(std::atoi(args[0])));
        return 0;
    }
    if (cmd == "caption" && args.size() == 1) {
        std::printf("[%s]\n", zPelCommands::caption(std::atoi(args[0])));
        return 0;
    }
    if (cmd == "dispatch") return dispatchCmd(args);
    // Commands given with the wrong number of arguments also fall through to here, and get the
    // usage text before any GUI object is built.
    if (cmd != "window" && cmd != "connect") return usage();

    // Qt chooses its platform while QApplication is constructed, so the variable must be set
    // before that. A value from the caller's environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* builtIn[] = {nullptr};
    int zero = 0;
    xResources resources(builtIn, nullptr, 0, &zero, argv, nullptr);
    // Qt is shown the program name only, so it cannot take the command's arguments for its own. It
    // keeps a reference to this count, which must therefore outlive app.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    if (cmd == "window") {
        if (args.size() < 3) return usage();
        return windowCmd(std::atoi(args[0]), std::atoi(args[1]), std::atoi(args[2]),
                         std::vector<const char*>(args.begin() + 3, args.end()));
    }
    bool quiet = false;
    if (!args.empty() && std::strcmp(args[0], "-q") == 0) {
        quiet = true;
        args.erase(args.begin());
    }
    if (args.size() < 3) return usage();
    // Locals are destroyed in reverse order, so the socket goes before the window and the client
    // that its signals lead to.
    Client client(quiet, args[2]);
    xMultiLineWin window(&xWidgetResInfo::root(), nullptr, "wire", 80, 24, 300);
    client.window = &window;
    int error = 0;
    zPelSocket socket(&xWidgetResInfo::root(), &client, args[0], args[1], nullptr,
                      SLOT(connStatus(int)), nullptr, &error);
    if (error) {
        std::printf("error %d\n", error);
        return 1;
    }
    client.socket = &socket;
    QObject::connect(&socket, &zPelSocket::ircServerMessage, &client, &Client::recvMessage);
    QObject::connect(&socket, &xSocketTCP::socketClosed, &client, &Client::closed);
    // The seconds run from here, not from the completed connection. Without them the loop lasts
    // until the socket closes or a connection error is reported.
    if (args.size() > 3) {
        QTimer::singleShot(std::atoi(args[3]) * 1000, &client,
                           [&client] { client.write("QUIT :zpel-wire\n"); });
    }
    const int rc = app.exec();
    std::fflush(stdout);
    return rc;
}

#include "zpel_wire.moc"
