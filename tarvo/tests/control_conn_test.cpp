// Control connection: host field, reply reading, Telnet refusals, lost
// connections, time-outs, the urgent abort and the command wrappers.
#include "control_conn.h"
#include "pane.h"
#include "remote_cmds.h"
#include "server_types.h"
#include "test_support.h"
#include "ui_hooks.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

using namespace tarvo;
using tarvo_test::TempHome;

namespace {

// Pane 1's control connection is one end of a socket pair; the test plays
// the server on the other end.
struct Wire : testing::Test {
    TempHome home;
    // -1 means that the test has closed its end itself; TearDown then leaves it alone.
    int peer = -1;
    void SetUp() override {
        ::signal(SIGPIPE, SIG_IGN);
        tarvo_test::fresh_state();
        int sv[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        init_pane_records();
        pane(1).control = sv[0];
        peer = sv[1];
    }
    void TearDown() override {
        close_control(1);
        if (peer >= 0) ::close(peer);
    }
    // The bytes wait in the socket until the pane reads them, so a test can queue several replies
    // before it issues the commands they answer. The string has to go out in one write.
    void send(const std::string& s) {
        ASSERT_EQ(::write(peer, s.data(), s.size()), (ssize_t)s.size());
    }
    // Takes what has already arrived and returns as soon as the socket is empty. Call it after the
    // exchange whose bytes are wanted; it does not wait for later ones.
    std::string received() {
        std::string out;
        char buf[512];
        timeval tv{0, 200000};
        ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ssize_t n;
        while ((n = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT)) > 0)
            out.append(buf, n);
        return out;
    }
    // Reads one reply on pane 1 with a buffer of the usual size. The result is the first digit of
    // the code (220 gives 2) or one of the R_ values; text and code are handed over only when
    // asked for.
    int reply(std::string* text = nullptr, int* code = nullptr, int seconds = 5) {
        char buf[REPLY_SIZE];
        int c = 0;
        int r = get_ftp_reply(1, buf, sizeof buf, &c, seconds, false);
        if (text) *text = buf;
        if (code) *code = c;
        return r;
    }
};

} // namespace

// Result -1 stands for a field with nothing but blanks, -2 for a port that is no number, is above
// 65535 or has something after it. A missing port becomes 21. The twenty-digit row is too large
// even for 64 bits, so it must not wrap into a valid port.
TEST(HostField, ParseTable) {
    struct Case {
        const char* text;
        int result;
        const char* host;
        int port;
    } cases[] = {
        {"ftp.example.org 2121", 0, "ftp.example.org", 2121},
        {"  ftp.example.org  ", 0, "ftp.example.org", 21},
        {"10.0.0.1", 0, "10.0.0.1", 21},
        {"host 65535", 0, "host", 65535},
        {"host 21a", -2, nullptr, 0},
        {"host 21 x", -2, nullptr, 0},
        {"host 65536", -2, nullptr, 0},
        {"host 99999999999999999999", -2, nullptr, 0},
        {"   ", -1, nullptr, 0},
        {"", -1, nullptr, 0},
    };
    for (const auto& c : cases) {
        std::string host;
        int port = 0;
        EXPECT_EQ(parse_host_and_port(c.text, &host, &port), c.result) << c.text;
        // The host of a failing row is a null pointer, so it may not be compared.
        if (c.result == 0) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

// The dash after the code keeps the reply open and the blank in "220 last" ends it. Each CR LF
// reaches the caller as a single newline.
TEST_F(Wire, MultiLineReplyIsOneReply) {
    send("220-first\r\n220-second\r\n220 last\r\n");
    std::string text;
    int code;
    EXPECT_EQ(reply(&text, &code), 2);
    EXPECT_EQ(code, 220);
    EXPECT_EQ(text, "220-first\n220-second\n220 last\n");
}

TEST_F(Wire, InnerLinesWithOtherCodesDoNotEndTheReply) {
    // Only the opening code followed by a blank ends the reply. "211x" lacks the blank, " 200
    // inner" does not start with its code, and "230 other" carries a different one.
    send("211-status\r\n211x\r\n 200 inner\r\n230 other\r\nno code\r\n211 end\r\n");
    std::string text;
    int code;
    EXPECT_EQ(reply(&text, &code), 2);
    EXPECT_EQ(code, 211);
    EXPECT_EQ(text, "211-status\n211x\n 200 inner\n230 other\nno code\n211 end\n");
}

TEST_F(Wire, FirstLineWithoutCodeFailsAndDisablesTheConnection) {
    // A bare "200" has nothing after its digits and does not count as a coded line. The second
    // read gives R_LOST although a well-formed reply is waiting in the socket.
    send("200\r\n220 late reply\r\n");
    EXPECT_EQ(reply(), R_FAIL);
    // What followed may not be taken for the answer to a later command.
    EXPECT_EQ(reply(), R_LOST);
}

TEST_F(Wire, TelnetOptionsAreRefused) {
    // The literal is cut after each option byte because a hex escape takes in all hex digits that
    // follow: "\x01" joined to "22" would be a single escape.
    send("\xff\xfb\x01"       // WILL ECHO
         "22\xff\xfd\x18"     // DO TERMINAL-TYPE inside the code
         "0 a\xff\xf1"        // NOP
         "\xff\xff"           // escaped IAC
         "b\xff\xfe\x05"      // DONT 5
         "\xff\xfc\x03\r\n"); // WONT 3
    std::string text;
    EXPECT_EQ(reply(&text), 2);
    EXPECT_EQ(text, "220 ab\n");
    // Four requests, four answers of three bytes: WILL 1 gets DONT 1, DO 24 gets WONT 24, DONT 5
    // gets WONT 5 and WONT 3 gets DONT 3. NOP and the escaped IAC get none.
    EXPECT_EQ(received(), std::string("\xff\xfe\x01\xff\xfc\x18\xff\xfc\x05\xff\xfe\x03", 12));
}

TEST_F(Wire, OptionRequestsFromAServerThatNeverReadsDoNotHoldTheReply) {
    // More answers than the connection holds, and the server reads none.
    std::string flood;
    for (int i = 0; i < 100000; ++i)
        flood += "\xff\xfd\x18";
    flood += "220 ready\r\n";
    // The flood is 300,000 bytes of requests, more than the socket may take at once, so the write
    // can block until reply() drains it. Sent from the test's own thread it could wait forever.
    std::thread server([&] {
        send(flood);
        shutdown(peer, SHUT_WR);
    });
    std::string text;
    EXPECT_EQ(reply(&text), 2);
    EXPECT_EQ(text, "220 ready\n");
    server.join();
}

TEST_F(Wire, LongLinesAreCutButReadToTheEnd) {
    std::string lng = "250 " + std::string(400, 'x') + "\r\n250 next\r\n";
    send(lng);
    std::string text;
    EXPECT_EQ(reply(&text), 2);
    // The line has 404 characters before its CR LF and 199 are handed over in all. The rest has to
    // be read and dropped, or the next reply would begin with a run of x.
    EXPECT_EQ(text.size(), 199u);
    EXPECT_EQ(reply(&text), 2);
    EXPECT_EQ(text, "250 next\n");
}

TEST_F(Wire, ReplyBufferKeepsWhatFitsAndReadsTheRest) {
    std::string many = "214-help\r\n";
    for (int i = 0; i < 40; ++i)
        many += "214-line " + std::to_string(i) + " xxxxxxxxxx\r\n";
    many += "214 end\r\n200 after\r\n";
    send(many);
    char small[64];
    int code = 0;
    EXPECT_EQ(get_ftp_reply(1, small, sizeof small, &code, 5, false), 2);
    // A buffer of 64 holds 63 characters and the closing zero. Reading still goes on to "214 end",
    // which the next reply proves by being "200 after".
    EXPECT_EQ(std::strlen(small), 63u);
    std::string next;
    EXPECT_EQ(reply(&next), 2);
    EXPECT_EQ(next, "200 after\n");
}

TEST_F(Wire, WhatFollowsAReplyStaysWithItsConnection) {
    send("200 one\r\n200 two\r\n421 stale\r\n");
    std::string text;
    EXPECT_EQ(reply(&text), 2);
    EXPECT_EQ(text, "200 one\n");
    EXPECT_EQ(reply(&text), 2);
    EXPECT_EQ(text, "200 two\n");
    // A new connection on the pane never hears the old one's rest.
    close_control(1);
    ::close(peer);
    // The lowest free descriptor numbers are handed out first, so the new pair may well get the
    // old numbers. Input kept back under a descriptor number alone would turn up here as "421
    // stale".
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    pane(1).control = sv[0];
    peer = sv[1];
    send("220 fresh\r\n");
    EXPECT_EQ(reply(&text), 2);
    EXPECT_EQ(text, "220 fresh\n");
}

TEST_F(Wire, ServiceClosingIsALostConnection) {
    send("421 Service not available\r\n");
    // A 421 is reported as R_LOST and not as its first digit, 4. The log is compared whole, so
    // this one message is all that may be written.
    EXPECT_EQ(reply(), R_LOST);
    EXPECT_EQ(log_text(), "*** FTP server on remote host timed out.\n");
}

TEST_F(Wire, VmsTerminationIsLostOnlyOnVms) {
    send("500 FTP connection terminated\r\n");
    EXPECT_EQ(reply(), 5);
    // The same words are an ordinary refusal, 5, until the pane is known to be a VMS system.
    pane(1).system = SYS_VMS;
    send("500 FTP connection terminated\r\n");
    EXPECT_EQ(reply(), R_LOST);
}

TEST_F(Wire, EndOfDataInALineIsLost) {
    send("220 half");
    ::shutdown(peer, SHUT_WR);
    // The half-closed socket delivers "220 half" and then the end of data. The part already read
    // may not pass for a reply, and the result has to differ from a time-out.
    EXPECT_EQ(reply(), R_LOST);
}

TEST_F(Wire, SilenceIsATimeOut) {
    char line[REPLY_LINE_SIZE];
    // Asks the line reader directly, with nothing sent and a limit of one second.
    EXPECT_EQ(read_reply_line(1, pane(1).control, line, sizeof line, 1, false), R_TIMEOUT);
}

// It does nothing but must be installed: an ignored signal would not interrupt the wait, and the
// default action would end the process.
static void on_alarm(int) {}

TEST_F(Wire, SignalDuringTheWaitDoesNotBreakTheExchange) {
    struct sigaction sa {};
    sa.sa_handler = on_alarm; // no SA_RESTART: select sees EINTR
    sigaction(SIGALRM, &sa, nullptr);
    // One alarm after 100 ms, no repeat. The answer comes at 400 ms, so the alarm falls into the
    // wait, which has to be taken up again.
    itimerval it{{0, 0}, {0, 100000}};
    setitimer(ITIMER_REAL, &it, nullptr);
    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        send("200 ok\r\n");
    });
    EXPECT_EQ(reply(nullptr, nullptr, 5), 2);
    late.join();
    signal(SIGALRM, SIG_DFL);
}

TEST_F(Wire, CommandsEndInCrLfAndWritesToAClosedPeerAreLost) {
    EXPECT_EQ(send_ftp_command(1, "NOOP"), 0);
    EXPECT_EQ(received(), "NOOP\r\n");
    ::close(peer);
    // Keeps TearDown from closing the number a second time. The next write fails with an error and
    // not with a signal because SetUp ignores SIGPIPE.
    peer = -1;
    EXPECT_EQ(send_ftp_command(1, "NOOP"), R_LOST);
    EXPECT_NE(log_text().find("Right host: (Local) Writing connection - Broken pipe\n"),
              std::string::npos);
}

TEST_F(Wire, DebugEchoHidesSecretsInAnyCase) {
    pref(PREF_Diagnostics).value = DIAG_DEBUG;
    send("332 need account\r\n230 in\r\n");
    EXPECT_EQ(exchange_pass(1, "topsecret"), 1); // 332: account wanted
    EXPECT_EQ(exchange_acct(1, "acct-secret"), 0);
    // No reply is queued for these two; only their echo in the log matters. The command word keeps
    // its spelling, so "pass lower" is logged as "pass".
    send_ftp_command(1, "pass lower");
    send_ftp_command(1, "aCcT mixed");
    const std::string& log = log_text();
    // Both the password and the account contain "secret", so one search covers the two.
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
    EXPECT_EQ(log.find("lower"), std::string::npos);
    EXPECT_EQ(log.find("mixed"), std::string::npos);
    EXPECT_NE(log.find("Right host: --> PASS\n"), std::string::npos);
    EXPECT_NE(log.find("Right host: --> ACCT\n"), std::string::npos);
    EXPECT_NE(log.find("Right host: --> pass\n"), std::string::npos);
    EXPECT_NE(log.find("Right host: <-- 332 need account\n"), std::string::npos);
}

TEST_F(Wire, SimpleExchangesMapTheirReplies) {
    send("230 in\r\n");
    // The three outcomes of USER: 0 for logged in, 1 for a password wanted, and the digit 5 for a
    // refusal.
    EXPECT_EQ(exchange_user(1, "u"), 0);
    send("331 pw\r\n");
    EXPECT_EQ(exchange_user(1, "u"), 1);
    send("530 no\r\n");
    EXPECT_EQ(exchange_user(1, "u"), 5);
    send("530 no\r\n");
    EXPECT_EQ(exchange_pass(1, "p"), R_FAIL);
    send("200 ok\r\n");
    EXPECT_EQ(exchange_type(1, 1), 0);
    // An unknown type is turned down before anything is sent, which is why the bytes compared
    // below hold just one TYPE command.
    EXPECT_EQ(exchange_type(1, 7), R_FAIL);
    send("227 Entering Passive Mode (127,0,0,1,4,1).\r\n");
    std::string addr;
    EXPECT_EQ(exchange_pasv(1, &addr), 0);
    EXPECT_EQ(addr, "127,0,0,1,4,1");
    // The right code is not enough: a 227 with empty parentheses has no address and fails.
    send("227 Entering Passive Mode ()\r\n");
    EXPECT_EQ(exchange_pasv(1, &addr), R_FAIL);
    send("200 ok\r\n");
    EXPECT_EQ(exchange_port(1, "127,0,0,1,4,2"), 0);
    send("202 no need\r\n");
    EXPECT_EQ(exchange_allo(1, 1234), 0);
    send("215 Windows_NT\r\n");
    EXPECT_EQ(exchange_syst(1, false), 0);
    EXPECT_EQ(pane(1).system, SYS_NT);
    // The peer is read once, at the end, so this compares all commands and their order in one go.
    EXPECT_EQ(received(), "USER u\r\nUSER u\r\nUSER u\r\nPASS p\r\nTYPE I\r\nPASV\r\nPASV\r\n"
                          "PORT 127,0,0,1,4,2\r\nALLO 1234\r\nSYST\r\n");
    // Refused replies are logged at Normal.
    EXPECT_NE(log_text().find("Right host: 530 no\n"), std::string::npos);
}

TEST_F(Wire, ChangeDirectoryRetriesTransientReplies) {
    // Three transient replies are followed by success at the fourth try; four in a row use up the
    // retries. With the preference at 0 the first 451 is final.
    send("450 busy\r\n450 busy\r\n450 busy\r\n250 ok\r\n");
    EXPECT_EQ(change_remote_dir(1, "/pub", false, true), 0);
    send("450 busy\r\n450 busy\r\n450 busy\r\n450 busy\r\n");
    EXPECT_EQ(change_remote_dir(1, "/pub", false, true), R_FAIL);
    pref(PREF_Max_Ftp_Retries).value = 0;
    send("451 busy\r\n");
    EXPECT_EQ(change_remote_dir(1, "/pub", false, true), R_FAIL);
    EXPECT_NE(log_text().find("Right host: 451 busy\n"), std::string::npos);
}

TEST_F(Wire, WorkingDirectoryReplies) {
    std::string dir;
    send("257 \"/home/with space\" is current\r\n");
    EXPECT_EQ(print_working_dir(1, &dir), 0);
    EXPECT_EQ(dir, "/home/with space");
    // Without quotes the path ends at the first blank; a quote that is never closed, as in the
    // case after this one, is a failure.
    send("257 /plain is current\r\n");
    EXPECT_EQ(print_working_dir(1, &dir), 0);
    EXPECT_EQ(dir, "/plain");
    send("257 \"broken\r\n");
    EXPECT_EQ(print_working_dir(1, &dir), R_FAIL);
    // A multi-line reply longer than the reply buffer: the path is on the
    // line with the final code, past what the buffer holds.
    std::string lines;
    for (int i = 0; i < 10; ++i)
        lines += "257-This is the working area of a server with a long message, line " +
                 std::to_string(i) + "\r\n";
    send(lines + "257 \"/deep/path\" is current directory.\r\n");
    EXPECT_EQ(print_working_dir(1, &dir), 0);
    EXPECT_EQ(dir, "/deep/path");
    // For this server type the slash at the end is taken off, so "/Disk/" becomes "/Disk".
    pane(1).server = SRV_MAC_NCSATELNET;
    send("257 \"/Disk/\"\r\n");
    EXPECT_EQ(print_working_dir(1, &dir), 0);
    EXPECT_EQ(dir, "/Disk");
}

TEST(UrgentAbort, SequenceOnTheWire) {
    tarvo_test::TempHome home;
    tarvo_test::fresh_state();
    // A real TCP connection is used here because the abort sends urgent data. The port is left at
    // zero for the system to choose and is read back before connecting.
    int ls = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(ls, (sockaddr*)&sa, sizeof sa), 0);
    socklen_t len = sizeof sa;
    ::getsockname(ls, (sockaddr*)&sa, &len);
    ::listen(ls, 1);
    int c = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(c, (sockaddr*)&sa, sizeof sa), 0);
    int s = ::accept(ls, nullptr, nullptr);
    // Leaves the urgent byte in its place in the stream. Without this option a plain recv would
    // not return it and the ten bytes would never be complete.
    int one = 1;
    ::setsockopt(s, SOL_SOCKET, SO_OOBINLINE, &one, sizeof one);
    init_pane_records();
    pane(0).control = c;
    EXPECT_EQ(send_urgent_abort(0), 0);
    std::string got;
    char buf[64];
    timeval tv{2, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // TCP may deliver the bytes in pieces, so they are collected until ten are there; the receive
    // time-out ends the loop if some are missing.
    while (got.size() < 10) {
        ssize_t n = ::recv(s, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, n);
    }
    // IAC IP, IAC DM and then the command. The literal is cut before ABOR because A and B are hex
    // digits and would be drawn into the escape.
    EXPECT_EQ(got, std::string("\xff\xf4\xff\xf2"
                               "ABOR\r\n",
                               10));
    close_control(0);
    ::close(s);
    ::close(ls);
}

TEST(WaitForInput, WindowEventsPostponeTheTimeOut) {
    // A pipe stands in for the X connection; each byte is one event.
    int x[2], data[2];
    ASSERT_EQ(::pipe(x), 0);
    ASSERT_EQ(::pipe(data), 0);
    int events = 0;
    ui_hooks().x_fd = [&] { return x[0]; };
    // Each call must take its byte out of the pipe, or the pipe would stay readable and the same
    // event would be reported again and again.
    ui_hooks().process_x_event = [&] {
        char c;
        if (::read(x[0], &c, 1) == 1) ++events;
    };
    std::thread mouse([&] {
        for (int i = 0; i < 8; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            (void)!::write(x[1], "m", 1);
        }
    });
    auto start = std::chrono::steady_clock::now();
    // The events are closer together than the limit of one second, so each one starts the limit
    // anew. A wait that did not restart would end after about three of them.
    EXPECT_EQ(wait_for_input(data[0], 1, true), 0);
    auto waited = std::chrono::steady_clock::now() - start;
    mouse.join();
    EXPECT_EQ(events, 8);
    // Eight events 300 ms apart, then one full second of quiet.
    EXPECT_GE(waited, std::chrono::milliseconds(2400));
    // Without the flag the window is not looked at.
    (void)!::write(x[1], "m", 1);
    EXPECT_EQ(wait_for_input(data[0], 1, false), 0);
    EXPECT_EQ(events, 8);
    // The hooks refer to local variables of this test and must be gone before those are.
    ui_hooks() = UiHooks{};
    for (int fd : {x[0], x[1], data[0], data[1]})
        ::close(fd);
}
