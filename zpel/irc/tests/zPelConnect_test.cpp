// The main window's controller against a line server inside the test:
// registration lines and re-JOINs, PONG, changing servers, nickname
// recovery (automatic and forced), the limit on CTCP answers, the error
// box, pop-ups, a refused connection, quitting and the resize counter;
// DCC offers refused unasked or put to the user, a file offered after the
// send dialog and a received file that asks before it replaces one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenuBar>
#include <QResizeEvent>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <ctime>
#include <fstream>
#include <memory>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "modal_answer.h"
#include "scratch_dir.h"
#include "toolkit_env.h"
#include "wait_scale.h"
#include "xChannelQuery.h"
#include "xDefaults.h"
#include "xMessageBox.h"
#include "xResources.h"
#include "xServerQuery.h"
#include "zPelConnect.h"
#include "zPelDccFile.h"
#include "zPelDccQuery.h"
#include "zPelDialogs.h"
#include "zPelErrorBox.h"
#include "zPelIgnoreQuery.h"
#include "zPelLineEditQuery.h"
#include "zPelMsgQuery.h"
#include "zPelNickQuery.h"
#include "zPelNotifyQuery.h"

namespace {
// One IRC connection's server side: lines the client sent, lines to send.
class Peer {
  public:
    Peer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            conn_ = server_.nextPendingConnection();
            QObject::connect(conn_, &QTcpSocket::readyRead, [this] {
                buffer_ += conn_->readAll();
                // Empty lines are no messages (the PONG echoes the PING's
                // line end, which makes one).
                for (int nl; (nl = buffer_.indexOf('\n')) >= 0; buffer_.remove(0, nl + 1))
                    if (const QByteArray l = buffer_.left(nl).replace("\r", ""); !l.isEmpty())
                        lines_.push_back(l.toStdString());
            });
        });
    }
    quint16 port() const { return server_.serverPort(); }
    void send(const QByteArray& line) {
        ASSERT_TRUE(conn_);
        conn_->write(line + "\r\n");
    }
    void close() { conn_->disconnectFromHost(); }
    // The client's lines from the n-th on, once there are count of them.
    std::vector<std::string> lines(size_t from, size_t count) {
        waitFor([&] { return lines_.size() >= from + count; });
        if (lines_.size() < from) return {};
        const size_t end = std::min(lines_.size(), from + count);
        return {lines_.begin() + long(from), lines_.begin() + long(end)};
    }
    size_t count() const { return lines_.size(); }
    // Every line before a PONG to this token has been handled.
    bool pingPong(const char* token) {
        const size_t start = lines_.size();
        send(QByteArray("PING :") + token);
        return waitFor([&] {
            for (size_t i = start; i < lines_.size(); ++i)
                if (lines_[i].rfind("PONG", 0) == 0 && lines_[i].find(token) != std::string::npos)
                    return true;
            return false;
        });
    }
    const std::vector<std::string>& all() const { return lines_; }

  private:
    QTcpServer server_;
    QTcpSocket* conn_ = nullptr;
    QByteArray buffer_;
    std::vector<std::string> lines_;
};

zarntest::ScratchDir& emptyServerDir() {
    static zarntest::ScratchDir dir;
    testResources().put(&xWidgetResInfo::root(), "serverdialog.path", dir.path().c_str());
    return dir;
}

// The one table of the process (other tests share it); an empty value
// counts as missing for the tags these tests set.
xDefaults& sharedDefaults() {
    static xDefaults* d = xDefaults::instance() ? xDefaults::instance() : new xDefaults;
    return *d;
}
const char* const usedTags[] = {"REALNAME", "EMAIL_ADDR", "NICKS"};

// The lines a text frame shows, oldest first.
std::string shownText(const xMultiLineFrame* frame);

// The program's windows as start-up builds them, with defaults lines.
struct Client {
    xDefaults& defaults = sharedDefaults();
    std::unique_ptr<xServerQuery> servers;
    std::unique_ptr<xChannelQuery> channels;
    std::unique_ptr<zPelNickQuery> nick;
    std::unique_ptr<zPelLineEditQuery> quit;
    std::unique_ptr<zPelConnect> main;

    explicit Client(const std::vector<const char*>& defaultLines = {},
                    const char* nickname = "zpeltest") {
        testApp();
        emptyServerDir();
        for (const char* tag : usedTags)
            defaults.setEntry(tag, "");
        for (const char* l : defaultLines)
            defaults.addLine(l);
        const xWidgetResInfo* root = &xWidgetResInfo::root();
        servers = std::make_unique<xServerQuery>(root, nullptr, "Server Selection");
        channels = std::make_unique<xChannelQuery>(root, nullptr, "Channels & People");
        nick = std::make_unique<zPelNickQuery>(root, nullptr, "Nickname");
        quit = std::make_unique<zPelLineEditQuery>(root, "Enter Quit Message", "", nullptr,
                                                   "Quit Message", "QUITMESSAGE", &defaults);
        zPelDialogs& d = zPelDialogs::instance();
        d.nickQuery = nick.get();
        d.quitQuery = quit.get();
        nick->setNick(nickname);
        main = std::make_unique<zPelConnect>(root, nullptr, "zPel", 0, 80, 25, 300,
                                             zPelConnectParts{servers.get(), channels.get()});
    }
    ~Client() {
        main.reset();
        for (const char* tag : usedTags)
            defaults.setEntry(tag, "");
        zPelDialogs::instance() = zPelDialogs{};
    }

    // "Server Connect" for host:port; true when a connection was made.
    bool connectTo(quint16 port, const char* host = "127.0.0.1") {
        ModalAnswer steps;
        steps.add(otherDialog, [this](QWidget*) { servers->serverSelected(0); });
        steps.add(connectDialog, [host, port](QWidget* w) {
            auto* c = qobject_cast<zPelConnectDialog*>(w);
            c->serverLine()->setText(host);
            c->ports()->setEditText(QString::number(port));
            click(c->buttons(), 1);
        });
        main->newServer();
        return main->connection() != nullptr;
    }
    // Runs the modal dialog that the action brings up through the step.
    void withDialog(const std::function<void()>& action, std::function<void(QWidget*)> step) {
        ModalAnswer steps;
        steps.add(otherDialog, std::move(step));
        action();
    }
    std::string status() const { return shownText(main->textFrame()); }
    std::string caption() const { return main->windowTitle().toStdString(); }
};

// Windows the client let go of are gone first.
template <class T> std::vector<T*> shown() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<T*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) out.push_back(t);
    return out;
}

// The application's own loop: 0 when the client quits it, 1 after 5 s
// (scaled).
// (Its end clears the quit, so later modal dialogs run again.)
int runUntilQuit() {
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    limit.start(zarn_scaled(5000));
    return QCoreApplication::exec();
}

std::string hostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
    return name;
}

std::string gecos() {
    const passwd* pw = getpwuid(getuid());
    std::string g = pw && pw->pw_gecos ? pw->pw_gecos : "";
    return g.substr(0, g.find(','));
}

std::string shownText(const xMultiLineFrame* frame) {
    const xMultiLineWin* w = frame->multiLineWin();
    std::string out;
    int index = 0, count = 0, ok = 1;
    const QByteArray* row =
        w->lineCount() ? w->fromNewest(w->lineCount(), &index, &count) : nullptr;
    for (int i = 0; row && i < w->lineCount(); ++i, row = w->nextEntry(row, &ok))
        out += row->toStdString() + "\n";
    return out;
}

std::string login() {
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_name ? pw->pw_name : "";
}
} // namespace

TEST(Connect, RegistersRejoinsAnswersPingAndChangesServers) {
    Client c({"REALNAME = Zed Tester", "EMAIL_ADDR = zuser@zhost"});
    for (const char* name : {"#one", "friend", "&local", "#two"})
        c.main->makeNewMsgFrame(name);
    Peer peer;
    ASSERT_TRUE(c.connectTo(peer.port()));
    const std::vector<std::string> want = {
        "NICK zpeltest", "USER zuser zhost 127.0.0.1 :Zed Tester", "JOIN #one", "JOIN #two"};
    EXPECT_EQ(peer.lines(0, 4), want);
    EXPECT_TRUE(waitFor([&] { return c.caption() == "zPel- zpeltest"; }));

    // A PING without prefix is answered with its argument and not shown.
    const std::string before = c.status();
    peer.send("PING :irc.test");
    EXPECT_EQ(peer.lines(4, 1), std::vector<std::string>{"PONG :irc.test"});
    EXPECT_EQ(c.status(), before);

    // Cancel keeps the connection; Disconnect says why and drops it.
    c.withDialog([&] { c.main->newServer(); }, [&](QWidget*) { click(c.servers->buttons(), 0); });
    EXPECT_TRUE(c.main->connection());
    c.withDialog([&] { c.main->newServer(); }, [&](QWidget*) { click(c.servers->buttons(), 2); });
    EXPECT_FALSE(c.main->connection());
    EXPECT_EQ(peer.lines(5, 1), std::vector<std::string>{"QUIT :Changing Servers"});
    EXPECT_EQ(peer.count(), 6u) << ::testing::PrintToString(peer.all());
}

TEST(Connect, UserLineFromTheDefaults) {
    const std::string host = hostName();
    struct Case {
        std::vector<const char*> defaults;
        std::string user;
    };
    const Case cases[] = {
        {{"EMAIL_ADDR = me@mail.example"}, "USER me mail.example 127.0.0.1 :" + gecos()},
        {{"EMAIL_ADDR = plain", "REALNAME = Full Name"},
         "USER plain " + host + " 127.0.0.1 :Full Name"},
        {{}, "USER " + login() + " " + host + " 127.0.0.1 :" + gecos()},
        // No user name before the "@": the login name, not an empty field
        // that makes the server drop the connection.
        {{"EMAIL_ADDR = @@@"}, "USER " + login() + " @@ 127.0.0.1 :" + gecos()},
        {{"EMAIL_ADDR = @"}, "USER " + login() + " " + host + " 127.0.0.1 :" + gecos()},
        // A real name naming itself is not sent as "$REALNAME".
        {{"REALNAME = x$REALNAME"}, "USER " + login() + " " + host + " 127.0.0.1 :x"},
    };
    for (const Case& k : cases) {
        Client c(k.defaults);
        Peer peer;
        ASSERT_TRUE(c.connectTo(peer.port()));
        EXPECT_EQ(peer.lines(1, 1), std::vector<std::string>{k.user});
    }
}

TEST(Connect, NicknameRecovery) {
    Client c({"NICKS = alpha beta gamma"}, "alpha");
    ASSERT_TRUE(c.nick->autoNick()); // ticked at start
    Peer peer;
    ASSERT_TRUE(c.connectTo(peer.port()));
    ASSERT_EQ(peer.lines(0, 1), std::vector<std::string>{"NICK alpha"});
    ASSERT_TRUE(waitFor([&] { return c.caption() == "zPel- alpha"; }));

    // The list is walked once; the automatic nicks leave the caption.
    size_t at = 2;
    for (const char* next : {"beta", "gamma"}) {
        peer.send(":irc.test 433 * taken :Nickname is already in use");
        EXPECT_EQ(peer.lines(at++, 1), std::vector<std::string>{std::string("NICK ") + next});
        EXPECT_EQ(c.nick->nick(), std::string(next));
    }
    EXPECT_EQ(c.caption(), "zPel- alpha");
    // After the last one the dialog is forced until a nick is given.
    {
        ModalAnswer steps;
        steps.add(otherDialog, [&](QWidget* w) {
            EXPECT_EQ(w, c.nick.get());
            c.nick->setNick("delta");
            click(c.nick->buttons(), 1);
        });
        peer.send(":irc.test 433 * gamma :Nickname is already in use");
        EXPECT_EQ(peer.lines(at++, 1), std::vector<std::string>{"NICK delta"});
        EXPECT_TRUE(waitFor([&] { return steps.done; }));
    }
    EXPECT_EQ(c.caption(), "zPel- delta");
    EXPECT_NE(c.status().find("*** Nickname gamma: Nickname is already in use"), std::string::npos)
        << c.status();

    // Without automatic mode the dialog comes at once; no error box either
    // time.
    c.nick->autoBox()->setChecked(false);
    {
        ModalAnswer steps;
        steps.add(otherDialog, [&](QWidget*) {
            c.nick->setNick("epsilon");
            click(c.nick->buttons(), 1);
        });
        peer.send(":irc.test 432 * bad! :Erroneous nickname");
        EXPECT_EQ(peer.lines(at++, 1), std::vector<std::string>{"NICK epsilon"});
    }
    EXPECT_EQ(c.caption(), "zPel- epsilon");
    EXPECT_TRUE(shown<zPelErrorBox>().empty());
}

// Each test runs in a process of its own, so the limiter starts full.
TEST(Connect, CtcpAnswersAreLimited) {
    Client c;
    Peer peer;
    ASSERT_TRUE(c.connectTo(peer.port()));
    peer.lines(0, 2);
    for (int i = 0; i < 8; ++i)
        peer.send(":bob!b@h PRIVMSG zpeltest :\x01VERSION\x01");
    ASSERT_TRUE(peer.pingPong("flood"));
    int answers = 0;
    for (const std::string& l : peer.all())
        if (l.rfind("NOTICE bob :\x01VERSION zPel-2.2p1 ", 0) == 0) ++answers;
    EXPECT_EQ(answers, 5);
    EXPECT_TRUE(shown<zPelMsgQuery>().empty());
}

// Answers to the client's own requests are shown, never answered; an
// ACTION is no request of this kind and goes to the pop-ups.
TEST(Connect, CtcpAnswersAreShownNotAnswered) {
    Client c;
    Peer peer;
    ASSERT_TRUE(c.connectTo(peer.port()));
    peer.lines(0, 2);
    const QByteArray sent = QByteArray::number(qint64(std::time(nullptr)) - 75);
    peer.send(":bob!b@h NOTICE zpeltest :\x01PING " + sent + "\x01");
    peer.send(":bob!b@h NOTICE zpeltest :\x01VERSION peer-1.0\x01");
    peer.send(":bob!b@h PRIVMSG zpeltest :\x01"
              "ACTION waves\x01");
    ASSERT_TRUE(peer.pingPong("answers"));
    EXPECT_EQ(peer.count(), 3u) << ::testing::PrintToString(peer.all());
    const std::string status = c.status();
    EXPECT_TRUE(status.find("*** Ping from bob: 1:15 minutes") != std::string::npos ||
                status.find("*** Ping from bob: 1:16 minutes") != std::string::npos)
        << status;
    EXPECT_NE(status.find("[B]bob: peer-1.0"), std::string::npos) << status;
    ASSERT_EQ(shown<zPelMsgQuery>().size(), 1u);
    EXPECT_EQ(shown<zPelMsgQuery>().front()->messages().at(0).msgTyp, zPelMessage::Action);
    // The pop-up shows it as an action, not as a line the nick said.
    const std::string popup = shownText(shown<zPelMsgQuery>().front()->textFrame());
    EXPECT_EQ(popup.rfind("* bob waves", 0), 0u) << popup;
    EXPECT_EQ(popup.find("<bob>"), std::string::npos) << popup;
}

TEST(Connect, ErrorBoxAndRouting) {
    Client c;
    Peer peer;
    ASSERT_TRUE(c.connectTo(peer.port()));
    peer.lines(0, 2);
    // A server notice before registration has no sender to show.
    peer.send(":irc.test NOTICE * :*** Looking up your host");
    peer.send(":irc.test 401 zpeltest nobody :No such nick/channel");
    ASSERT_TRUE(waitFor([] { return !shown<zPelErrorBox>().empty(); }));
    EXPECT_NE(c.status().find("[B]:*** Looking up your host"), std::string::npos) << c.status();
    zPelErrorBox* box = shown<zPelErrorBox>().front();
    EXPECT_EQ(box->code(), 401);
    c.main->setWindowTitle("");
    click(box->buttons(), 0);
    EXPECT_TRUE(waitFor([] { return shown<zPelErrorBox>().empty(); }));
    EXPECT_EQ(c.caption(), "zPel- zpeltest");
}

TEST(Connect, PopUpsPerSender) {
    Client c;
    Peer peer;
    ASSERT_TRUE(c.connectTo(peer.port()));
    peer.lines(0, 2);
    peer.send(":bob!b@h PRIVMSG zpeltest :hello");
    peer.send(":bob!b@h PRIVMSG zpeltest :are you there");
    peer.send(":carol!c@h PRIVMSG zpeltest :hi");
    peer.send(":dave!d@h NOTICE zpeltest :DCC Chat (1.2.3.4)");
    ASSERT_TRUE(peer.pingPong("msgs"));
    std::vector<zPelMsgQuery*> ups = shown<zPelMsgQuery>();
    ASSERT_EQ(ups.size(), 2u);
    zPelMsgQuery* bob = nullptr;
    for (zPelMsgQuery* q : ups)
        if (q->messages().at(0).srcNick == "bob") bob = q;
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->messages().count(), 2);

    // Opening a window from the pop-up hands it both messages.
    bob->buttonPressed(1);
    zPelMessageFrame* f = c.main->findMsgFrame("BOB");
    ASSERT_TRUE(f);
    EXPECT_TRUE(waitFor([] { return shown<zPelMsgQuery>().size() == 1; }));
    // Now the window takes bob's lines, and a name with a blank is cut at
    // it before the window is asked.
    zPelMessageFrame* spaced = c.main->makeNewMsgFrame("carol and co");
    peer.send(":carol!c@h PRIVMSG zpeltest :again");
    ASSERT_TRUE(peer.pingPong("cut"));
    EXPECT_EQ(spaced->name(), "carol");
    EXPECT_EQ(shown<zPelMsgQuery>().front()->messages().count(), 1);
}

// The channel dialog's "open": a box without a connection or for a name
// already open (in any letter case), else a window and a JOIN for "#".
TEST(Connect, ChannelDialogResults) {
    Client c;
    std::vector<std::string> boxes;
    auto answerBox = [&](QWidget* w) {
        auto* box = qobject_cast<xMessageBox*>(w);
        ASSERT_TRUE(box);
        boxes.push_back(box->windowTitle().toStdString() + ": " +
                        box->label()->text().toStdString());
        box->gotEnter();
    };
    auto open = [&](const char* name, bool box) {
        c.channels->setText(name);
        if (box)
            c.withDialog([&] { c.main->gotChanBoxResult(0); }, answerBox);
        else
            c.main->gotChanBoxResult(0);
    };
    open("#chan", true);
    EXPECT_FALSE(c.main->findMsgFrame("#chan"));

    Peer peer;
    ASSERT_TRUE(c.connectTo(peer.port()));
    peer.lines(0, 2);
    open("#Chan", false);
    open("friend", false);
    open("#CHAN", true);
    ASSERT_TRUE(peer.pingPong("opened"));
    EXPECT_EQ(peer.all()[2], "JOIN #Chan");
    EXPECT_EQ(peer.all()[3].rfind("PONG", 0), 0u) << "no JOIN for a nick";
    EXPECT_TRUE(c.main->findMsgFrame("FRIEND"));
    const std::vector<std::string> want = {"Error: Not Connected to a Server",
                                           "Error: Channel already opened"};
    EXPECT_EQ(boxes, want);
}

TEST(Connect, RefusedConnection) {
    Client c;
    quint16 port;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    c.connectTo(port);
    EXPECT_TRUE(waitFor([&] { return !c.main->connection(); }));
    EXPECT_NE(c.status().find("[B]***Connection Failed: Connection refused"), std::string::npos)
        << c.status();
}

TEST(Connect, ClosedConnectionAndQuit) {
    Client c;
    {
        // The server closes: the program stays.
        Peer peer;
        ASSERT_TRUE(c.connectTo(peer.port()));
        peer.lines(0, 2);
        peer.close();
        EXPECT_TRUE(waitFor([&] { return !c.main->connection(); }));
        EXPECT_NE(c.status().find("[B]***Connection Closed!!"), std::string::npos);
    }
    Peer peer;
    ASSERT_TRUE(c.connectTo(peer.port()));
    peer.lines(0, 2);
    c.withDialog([&] { c.main->quitIrc(); },
                 [&](QWidget* w) {
                     EXPECT_EQ(w, c.quit.get());
                     c.quit->setText("so long");
                     c.quit->accept();
                 });
    EXPECT_EQ(peer.lines(2, 1), std::vector<std::string>{"QUIT :so long"});
    // Only the close ends the program.
    EXPECT_TRUE(c.main->connection());
    QTimer::singleShot(0, [&] { peer.close(); });
    EXPECT_EQ(runUntilQuit(), 0);
}

TEST(Connect, QuitWithoutConnectionIsAtOnce) {
    Client c;
    QTimer::singleShot(
        0, [&] { c.withDialog([&] { c.main->quitIrc(); }, [&](QWidget*) { c.quit->accept(); }); });
    EXPECT_EQ(runUntilQuit(), 0);
}

TEST(Connect, FirstTwoResizesLeaveTheTextArea) {
    Client c;
    const QSize built = c.main->textFrame()->size(), natural = c.main->size();
    const int label = natural.height() - built.height();
    const QSize bigger = natural + QSize(200, 150);
    auto resizeTo = [&](QSize s) {
        c.main->resize(s);
        QResizeEvent e(s, natural);
        QApplication::sendEvent(c.main.get(), &e);
    };
    // The window goes back to what the text area holds.
    for (int i = 0; i < 2; ++i) {
        resizeTo(bigger);
        EXPECT_EQ(c.main->textFrame()->size(), built) << i;
        EXPECT_EQ(c.main->size(), natural) << i;
    }
    resizeTo(bigger);
    EXPECT_EQ(c.main->textFrame()->size(), QSize(bigger.width(), bigger.height() - label));
    EXPECT_EQ(c.main->size(), bigger);
}

namespace {
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A loopback TCP connection to port (host order), blocking, or -1.
int dial(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    ::close(fd);
    return -1;
}

// Answers the next message box with the button id; its text into *text.
std::function<void(QWidget*)> answerBox(int id, std::string* text) {
    return [id, text](QWidget* w) {
        auto* box = qobject_cast<xMessageBox*>(w);
        ASSERT_TRUE(box);
        *text = box->label()->text().toStdString();
        click(box->buttonRow(), id);
    };
}
} // namespace

TEST(Connect, DccOffersRefusedUnaskedOrPutToTheUser) {
    Client c;
    Peer peer;
    ASSERT_TRUE(c.connectTo(peer.port()));
    ASSERT_EQ(peer.lines(0, 2).size(), 2u);
    peer.send(":bad!u@h PRIVMSG zpeltest :\x01"
              "DCC CHAT chat 2130706433 80\x01");
    peer.send(":bad!u@h PRIVMSG zpeltest :\x01"
              "DCC SEND .profile 2130706433 5000 9\x01");
    ASSERT_TRUE(peer.pingPong("a"));
    EXPECT_NE(c.status().find("*** DCC CHAT from bad refused: port 80 refused"), std::string::npos);
    EXPECT_NE(c.status().find("*** DCC SEND from bad refused: file name with a leading \".\""),
              std::string::npos);
    EXPECT_TRUE(shown<zPelDccQuery>().empty());

    // An offer in a NOTICE is asked too; Cancel sends nothing.
    peer.send(":good!u@h NOTICE zpeltest :\x01"
              "DCC SEND f.txt 2130706433 5000 9\x01");
    ASSERT_TRUE(peer.pingPong("b"));
    const std::vector<zPelDccQuery*> asked = shown<zPelDccQuery>();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]->label()->text().toStdString(),
              "DCC Send: f.txt Size: 9 Bytes\n Request from: good\n\nAccept?\n\n"
              "Connects to address 127.0.0.1 port 5000");
    const size_t sent = peer.count();
    click(asked[0]->buttons(), 0);
    EXPECT_TRUE(shown<zPelDccQuery>().empty());
    ASSERT_TRUE(peer.pingPong("c"));
    EXPECT_EQ(peer.count(), sent + 1) << "only the PONG";
}

TEST(Connect, DccFileOfferAndTransfer) {
    Client c;
    Peer peer;
    ASSERT_TRUE(c.connectTo(peer.port()));
    peer.lines(0, 2); // the registration, before the lines looked at below
    zarntest::ScratchDir dir;
    const std::string path = dir.path() + "/my data", empty = dir.path() + "/empty";
    std::string bytes(5000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    std::ofstream(path, std::ios::binary) << bytes;
    std::ofstream{empty}; // NOLINT(bugprone-unused-raii): makes an empty file

    std::string text;
    c.withDialog([&] { c.main->sendFile("friend", QByteArray::fromStdString(empty)); },
                 answerBox(1, &text));
    EXPECT_EQ(text, "File is 0 length");

    const size_t from = peer.count();
    c.main->sendFile("friend", QByteArray::fromStdString(path));
    const std::vector<std::string> offer = peer.lines(from, 2);
    ASSERT_EQ(offer.size(), 2u);
    const std::vector<zPelDccFile*> windows = shown<zPelDccFile>();
    ASSERT_EQ(windows.size(), 1u);
    const int port = ntohs(windows[0]->socketName().sin_port);
    const std::string p = std::to_string(port);
    EXPECT_EQ(offer[0], "NOTICE friend :Initiating DCC File Send (127.0.0.1:" + p + ")");
    EXPECT_EQ(offer[1], "PRIVMSG friend :\x01"
                        "DCC SEND my_data 2130706433 " +
                            p + " 5000\x01");
    // The status text shows the offer without its framing bytes.
    EXPECT_NE(c.status().find("*** DCC SEND my_data 2130706433 " + p + " 5000 to friend"),
              std::string::npos)
        << c.status();
    EXPECT_EQ(c.status().find('\x01'), std::string::npos);
    const int fd = dial(port);
    ASSERT_GE(fd, 0);
    std::string got;
    char buf[4096];
    ASSERT_TRUE(waitFor([&] {
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) got.append(buf, size_t(n));
        return got.size() >= bytes.size();
    }));
    EXPECT_EQ(got, bytes);
    const unsigned char ack[4] = {0, 0, 5000 >> 8, 5000 & 255};
    ASSERT_EQ(::send(fd, ack, 4, 0), 4);
    // The end of the file: the sender has shut down its sending side.
    EXPECT_TRUE(waitFor([&] { return ::recv(fd, buf, sizeof buf, MSG_DONTWAIT) == 0; }));
    ::close(fd);
    delete windows[0];
}

TEST(Connect, ReceivedFileAsksBeforeReplacing) {
    Client c;
    zarntest::ScratchDir dir;
    const std::string path = dir.path() + "/f.txt";
    std::ofstream(path) << "old contents";
    const int srv = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(srv, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(srv, 1), 0);
    socklen_t len = sizeof a;
    ::getsockname(srv, reinterpret_cast<sockaddr*>(&a), &len);
    zPelMessage offer;
    offer.msgTyp = zPelMessage::DccSend;
    offer.srcNick = "peer";
    offer.ctcpRaw = offer.msgStr =
        " f.txt 2130706433 " + QByteArray::number(ntohs(a.sin_port)) + " 3";

    std::string text;
    c.withDialog([&] { c.main->receiveFile(&offer, QByteArray::fromStdString(path)); },
                 answerBox(0, &text));
    EXPECT_EQ(text, "File " + path + " exists.\nReplace it?");
    EXPECT_EQ(readFile(path), "old contents");
    EXPECT_TRUE(shown<zPelDccFile>().empty());

    c.withDialog([&] { c.main->receiveFile(&offer, QByteArray::fromStdString(path)); },
                 answerBox(1, &text));
    ASSERT_EQ(shown<zPelDccFile>().size(), 1u);
    int fd = -1;
    ASSERT_TRUE(waitFor([&] { return (fd = ::accept(srv, nullptr, nullptr)) >= 0; }));
    ASSERT_EQ(::send(fd, "new", 3, 0), 3);
    char ack[4];
    ASSERT_TRUE(waitFor([&] { return ::recv(fd, ack, 4, MSG_DONTWAIT) == 4; }));
    EXPECT_EQ(ack[3], 3);
    ::close(fd);
    ::close(srv);
    EXPECT_TRUE(waitFor([&] { return readFile(path) == "new"; }));
    delete shown<zPelDccFile>()[0];
}

// A hostile line never holds up what follows it: after each, a line typed
// into a channel window reaches the server within a second, and an
// over-long line is cut with one note.
TEST(Connect, HostileLinesDoNotStallTheClient) {
    Client c;
    c.main->show();
    zPelMessageFrame* chan = c.main->makeNewMsgFrame("#t");
    chan->show();
    Peer peer;
    ASSERT_TRUE(c.connectTo(peer.port()));
    peer.lines(0, 3);
    std::string colours;
    for (int i = 0; i < 5000; ++i)
        colours += "\x03"
                   "4,12\x02\x1f\x16x";
    const struct {
        const char* what;
        QByteArray line;
    } cases[] = {
        {"1 MiB message", ":bob!b@h PRIVMSG #t :" + QByteArray(1 << 20, 'a')},
        {"100 KB of words",
         ":bob!b@h PRIVMSG #t :" + QByteArray(100000 / 4, 'w').replace("ww", "w ")},
        {"5,000 colour codes", ":bob!b@h PRIVMSG #t :" + QByteArray::fromStdString(colours)},
        {"500-character nick to the channel", ":" + QByteArray(500, 'n') + "!u@h PRIVMSG #t :hi"},
        {"500-character nick to me", ":" + QByteArray(500, 'm') + "!u@h PRIVMSG zpeltest :hi"},
        {"500-character nick joins", ":" + QByteArray(500, 'j') + "!u@h JOIN :#t"},
    };
    int n = 0;
    for (const auto& k : cases) {
        const size_t before = peer.count();
        const std::string typed = "typed-" + std::to_string(++n);
        QElapsedTimer clock;
        clock.start();
        peer.send(k.line);
        ASSERT_TRUE(peer.pingPong(typed.c_str())) << k.what;
        // What the line left to draw is drawn before the typing.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->repaint();
        QTest::keyClicks(chan->inputLine(), QString::fromStdString(typed));
        QTest::keyClick(chan->inputLine(), Qt::Key_Return);
        const bool arrived = waitFor([&] {
            const auto& all = peer.all();
            return std::find(all.begin() + long(before), all.end(), "PRIVMSG #t :" + typed) !=
                   all.end();
        });
        ASSERT_TRUE(arrived) << k.what;
        EXPECT_LT(clock.elapsed(), zarn_scaled(1000)) << k.what;
    }
    // The three lines over the bound, each with one note.
    const std::string status = c.status();
    size_t notes = 0;
    for (size_t at = 0; (at = status.find("was cut to 8192 bytes", at)) != std::string::npos; ++at)
        ++notes;
    EXPECT_EQ(notes, 3u) << status;
}

// Every window with a menu bar: a click where each top-level item is drawn
// reaches the menu bar (nothing laid over it) and opens that item's menu.
TEST(Connect, MenuBarsOpenWithTheMouse) {
    Client c;
    struct Window {
        const char* name;
        QWidget* window;
        QMenuBar* bar;
    };
    const Window windows[] = {
        {"main window", c.main.get(), c.main->menuBar()},
        {"Ignore List", c.main->ignoreQuery(), c.main->ignoreQuery()->menuBar()},
        {"Notify List", c.main->notifyQuery(), c.main->notifyQuery()->menuBar()},
        {"Server Selection", c.servers.get(), c.servers->menuBar()},
    };
    for (const Window& w : windows) {
        w.window->show();
        ASSERT_FALSE(w.bar->actions().isEmpty()) << w.name;
        for (QAction* item : w.bar->actions()) {
            const QPoint at = w.bar->mapTo(w.window, w.bar->actionGeometry(item).center());
            QWidget* hit = w.window->childAt(at);
            ASSERT_TRUE(hit) << w.name;
            EXPECT_EQ(hit, w.bar) << w.name << ": " << item->text().toStdString() << " under "
                                  << hit->metaObject()->className();
            QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(w.window, at));
            EXPECT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == item->menu(); }))
                << w.name << ": " << item->text().toStdString();
            if (QWidget* open = QApplication::activePopupWidget()) open->close();
            EXPECT_TRUE(waitFor([] { return !QApplication::activePopupWidget(); }));
        }
        w.window->hide();
    }
}

// On a display with a window manager: an error reply that comes while the
// user types leaves the keyboard with the input line, so the next slash
// command is still a command and not text for the channel.
TEST(Connect, OnDisplayErrorBoxLeavesTheTyping) {
    testApp();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a display";
    Client c;
    zPelMessageFrame* chan = c.main->makeNewMsgFrame("#t");
    chan->show();
    Peer peer;
    ASSERT_TRUE(c.connectTo(peer.port()));
    peer.lines(0, 3);
    // The windows the connection brings up (Folks Online) are there first.
    ASSERT_TRUE(peer.pingPong("settled"));
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w, zarn_scaled(5000)));
        }
    }
    // Only the channel window stays: the window manager gives a window the
    // focus when it maps it, at its own pace, and on a loaded machine that
    // can come after the channel window has it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != chan->window()) w->hide();
    ASSERT_TRUE(peer.pingPong("mapped"));
    // The user is in the channel window's input line.
    chan->activateWindow();
    chan->inputLine()->setFocus();
    auto type = [](const char* text) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_TRUE(w);
        QTest::keyClicks(w, text);
        QTest::keyClick(w, Qt::Key_Return);
    };
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == chan->inputLine(); }));
    type("/topic zed topic here");
    ASSERT_EQ(peer.lines(5, 1).at(0).rfind("TOPIC #t", 0), 0u);
    peer.send(":irc.test 482 zpeltest #t :You're not channel operator");
    ASSERT_TRUE(waitFor([] { return !shown<zPelErrorBox>().empty(); }));
    zPelErrorBox* box = shown<zPelErrorBox>().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box, zarn_scaled(5000)));
    // Whatever the window manager does with the new window is done by the
    // time it answers a round trip.
    ASSERT_TRUE(peer.pingPong("after-box"));
    EXPECT_FALSE(box->isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), chan->inputLine())
        << (QApplication::focusWidget()
                ? QApplication::focusWidget()->window()->windowTitle().toStdString()
                : "no focus");
    type("/mode +m");
    const std::vector<std::string> next = peer.lines(7, 1);
    ASSERT_EQ(next.size(), 1u) << ::testing::PrintToString(peer.all());
    EXPECT_EQ(next[0].rfind("MODE #t", 0), 0u) << next[0];
    click(box->buttons(), 0);
}

namespace {

std::string members(zPelMessageFrame* f) {
    return f && f->nickBox() ? f->nickBox()->combo()->nicks(' ', true) : "(no box)";
}

// A channel window the client has, shown, with the members of one NAMES.
zPelMessageFrame* channel(Client& c, Peer& peer, const char* name, const char* names) {
    zPelMessageFrame* f = c.main->makeNewMsgFrame(name);
    f->show();
    peer.send(QByteArray(":irc.test 353 zpeltest = ") + name + " :" + names);
    peer.send(QByteArray(":irc.test 366 zpeltest ") + name + " :End of NAMES list");
    return f;
}
} // namespace

// An error reply cancels only a request it can answer, and NAMES replies go
// to the request for their own channel.
TEST(Connect, ErrorsLeaveOtherChannelsNames) {
    const char* const errors[] = {
        ":irc.test 401 zpeltest nosuch :No such nick/channel",
        ":irc.test 482 zpeltest #h :You're not channel operator",
        ":irc.test 404 zpeltest #k :Cannot send to channel",
    };
    for (const char* error : errors) {
        Client c;
        zPelMessageFrame* k = c.main->makeNewMsgFrame("#k");
        zPelMessageFrame* h = c.main->makeNewMsgFrame("#h");
        k->show();
        h->show();
        Peer peer;
        ASSERT_TRUE(c.connectTo(peer.port()));
        peer.lines(0, 2);
        ASSERT_TRUE(peer.pingPong("joined"));
        k->nickTime();
        ASSERT_TRUE(peer.pingPong("names-k"));
        peer.send(error);
        ASSERT_TRUE(peer.pingPong("error"));
        h->nickTime();
        peer.send(":irc.test 353 zpeltest = #k :ka kb kc");
        peer.send(":irc.test 366 zpeltest #k :End of NAMES list");
        peer.send(":irc.test 353 zpeltest = #h :ha");
        peer.send(":irc.test 366 zpeltest #h :End of NAMES list");
        ASSERT_TRUE(peer.pingPong("replies"));
        EXPECT_EQ(members(k), "ka kb kc") << error;
        EXPECT_EQ(members(h), "ha") << error;
        for (const std::string& text :
             {shownText(k->textFrame()), shownText(h->textFrame()), c.status()})
            EXPECT_EQ(text.find("Members of"), std::string::npos) << error << "\n" << text;
        // The user answers the error's box, which then goes.
        for (zPelErrorBox* box : shown<zPelErrorBox>())
            click(box->buttons(), 0);
        EXPECT_TRUE(waitFor([] { return shown<zPelErrorBox>().empty(); })) << error;
    }
}

// The member boxes follow JOIN, NICK and QUIT between NAMES replies; a NICK
// or QUIT shows in every channel that holds the nick, and a line that
// reaches the status window names its sender.
TEST(Connect, MemberBoxesFollowTheChannel) {
    struct Case {
        std::vector<const char*> lines;
        std::string one, two; // members after
        std::vector<std::string> oneShows, statusShows;
    };
    const Case cases[] = {
        {{":a!ua@h NICK :c", ":c!ua@h QUIT :split.test srv.test", ":b!ub@h NICK bb"},
         "zpeltest @bb",
         "zpeltest",
         {"a is now known as c", "*** c <ua@h> has quit!! (split.test srv.test)"},
         {}},
        {{":d!ud@h JOIN :#one", ":d!ud@h QUIT :gone"},
         "zpeltest a @b",
         "zpeltest a",
         {"d (ud@h) has joined", "*** d <ud@h> has quit!! (gone)"},
         {}},
        {{":e!ue@h NICK :f", ":g!ug@h QUIT :bye"},
         "zpeltest a @b",
         "zpeltest a",
         {},
         {"*** e is now known as f", "*** g <ug@h> has quit!! (bye)"}},
    };
    for (const Case& k : cases) {
        Client c;
        Peer peer;
        ASSERT_TRUE(c.connectTo(peer.port()));
        peer.lines(0, 2);
        ASSERT_TRUE(peer.pingPong("connected"));
        zPelMessageFrame* one = channel(c, peer, "#one", "zpeltest a @b");
        zPelMessageFrame* two = channel(c, peer, "#two", "zpeltest a");
        for (const char* l : k.lines)
            peer.send(l);
        ASSERT_TRUE(peer.pingPong("lines"));
        EXPECT_EQ(members(one), k.one);
        EXPECT_EQ(members(two), k.two);
        const std::string oneText = shownText(one->textFrame()), status = c.status();
        for (const std::string& want : k.oneShows)
            EXPECT_NE(oneText.find(want), std::string::npos) << want << "\n" << oneText;
        // What #one shows of a nick #two holds, #two shows too.
        if (k.two != "zpeltest a") {
            EXPECT_NE(shownText(two->textFrame()).find("has quit"), std::string::npos);
        }
        for (const std::string& want : k.statusShows)
            EXPECT_NE(status.find(want), std::string::npos) << want << "\n" << status;
        for (const char* nameless : {"27::", "33::"})
            EXPECT_EQ(status.find(nameless), std::string::npos) << status;
    }
}

// The server's echo of the user's own JOIN opens the channel's window, so
// a channel joined by typing takes its lines; none pops up as private.
TEST(Connect, TypedJoinOpensTheChannelWindow) {
    struct Case {
        const char* typed;
        std::vector<const char*> echoed;
    };
    const Case cases[] = {
        {"/join #x", {"#x"}},
        {"/join #x,#y", {"#x", "#y"}},
        {"/JOIN #X", {"#X"}},
    };
    for (const Case& k : cases) {
        Client c;
        zPelMessageFrame* here = c.main->makeNewMsgFrame("#here");
        here->show();
        Peer peer;
        ASSERT_TRUE(c.connectTo(peer.port()));
        peer.lines(0, 2);
        ASSERT_TRUE(peer.pingPong("connected"));
        here->inputLine()->setText(k.typed);
        QTest::keyClick(here->inputLine(), Qt::Key_Return);
        ASSERT_TRUE(peer.pingPong("typed"));
        for (const char* name : k.echoed) {
            peer.send(QByteArray(":zpeltest!u@h JOIN :") + name);
            peer.send(QByteArray(":bob!b@h PRIVMSG ") + QByteArray(name).toLower() + " :hello " +
                      name);
        }
        ASSERT_TRUE(peer.pingPong("echoed"));
        for (const char* name : k.echoed) {
            zPelMessageFrame* f = c.main->findMsgFrame(name);
            ASSERT_TRUE(f) << k.typed << " " << name;
            EXPECT_TRUE(f->isVisible());
            EXPECT_NE(shownText(f->textFrame()).find(std::string("<bob> hello ") + name),
                      std::string::npos)
                << shownText(f->textFrame());
        }
        EXPECT_TRUE(shown<zPelMsgQuery>().empty()) << k.typed;
    }
}

// A line typed without a connection is neither echoed as sent nor lost:
// the window says so and keeps it; the caption shows the state.
TEST(Connect, TypingWhileDisconnected) {
    Client c;
    zPelMessageFrame* f = c.main->makeNewMsgFrame("#c");
    f->show();
    Peer peer;
    ASSERT_TRUE(c.connectTo(peer.port()));
    peer.lines(0, 2);
    ASSERT_TRUE(peer.pingPong("up"));
    EXPECT_EQ(c.caption(), "zPel- zpeltest");
    peer.close();
    ASSERT_TRUE(waitFor([&] { return !c.main->connection(); }));
    EXPECT_EQ(c.caption(), "zPel- zpeltest (not connected)");
    for (const char* typed : {"typed while down", "/msg bob hi"}) {
        f->inputLine()->setText(typed);
        QTest::keyClick(f->inputLine(), Qt::Key_Return);
        EXPECT_EQ(f->inputLine()->text(), std::string(typed));
    }
    const std::string text = shownText(f->textFrame());
    EXPECT_NE(text.find("*** Not connected"), std::string::npos) << text;
    EXPECT_EQ(text.find("-> typed while down"), std::string::npos) << text;
    EXPECT_EQ(text.find("<MSG: "), std::string::npos) << text;
}

// An ignored sender's channel lines, CTCP requests and invitations stay
// out of the windows and open nothing; the status line names the sender
// and the request.
TEST(Connect, IgnoredSendersStayOutAndAreNamed) {
    Client c;
    c.main->ignoreQuery()->list()->add(zPelPeopleEntry("pal1", "p@*.example", "", 1));
    zPelMessageFrame* f = c.main->makeNewMsgFrame("#c");
    f->show();
    Peer peer;
    ASSERT_TRUE(c.connectTo(peer.port()));
    peer.lines(0, 2);
    peer.send(":pal1!p@h.example PRIVMSG #c :IGN-1 channel line from pal1");
    peer.send(":pal1!p@h.example PRIVMSG zpeltest :\x01VERSION\x01");
    peer.send(":pal1!p@h.example INVITE zpeltest :#secret");
    ASSERT_TRUE(peer.pingPong("ignored"));
    EXPECT_EQ(shownText(f->textFrame()).find("IGN-1"), std::string::npos);
    const std::string status = c.status();
    for (const char* want :
         {"[B]Ignored[/B] PRIVMSG from pal1 <p@h.example> to #c: IGN-1 channel line from pal1",
          "[B]Ignored[/B] PRIVMSG VERSION from pal1 <p@h.example> to zpeltest",
          "[B]Ignored[/B] INVITE from pal1 <p@h.example> to zpeltest: #secret"})
        EXPECT_NE(status.find(want), std::string::npos) << want << "\n" << status;
    EXPECT_EQ(status.find("32::"), std::string::npos) << status;
    EXPECT_TRUE(shown<zPelInviteBox>().empty());
    EXPECT_TRUE(shown<zPelMsgQuery>().empty());
    // Nothing answered the request (NICK, USER, JOIN and the PONG).
    EXPECT_EQ(peer.count(), 4u) << ::testing::PrintToString(peer.all());
}
