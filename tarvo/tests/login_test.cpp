// The login sequence against the scripted server (greetings, Telnet
// options, replies no real server gives) and, when the test runs with one,
// against a real FTP server.
#include "control_conn.h"
#include "host_cache.h"
#include "login.h"
#include "password_mask.h"
#include "server_types.h"
#include "test_support.h"
#include "ui_hooks.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tarvo;
using tarvo_test::ScriptedServer;
using tarvo_test::TempHome;

namespace {

// The hooks stand in for the dialogs: they count how often they are asked and answer with the
// members below, which a test may change before it connects.
struct Login : testing::Test {
    TempHome home;
    int asked_password = 0, asked_account = 0;
    // An empty optional is the answer of a user who cancels the dialog.
    std::optional<std::string> password = "secret", account = "acct1";
    void SetUp() override {
        ::signal(SIGPIPE, SIG_IGN);
        // At the debug level the log holds the commands and replies, which the tests search for.
        tarvo_test::fresh_state(DIAG_DEBUG);
        init_pane_records();
        ui_hooks().ask_password = [this](void*) {
            ++asked_password;
            return password;
        };
        ui_hooks().ask_account = [this](void*) {
            ++asked_account;
            return account;
        };
    }
    void TearDown() override {
        close_control(0);
        close_control(1);
        // The hooks point into this fixture and may not outlive it.
        ui_hooks() = UiHooks{};
    }
};

} // namespace

TEST_F(Login, PasswordAndAccountAskedThenSystemAndDirectory) {
    // In the script ">" is what the server sends, "<" a pattern for the command it expects, and
    // ">>" raw bytes, here a Telnet WILL 1 inside the greeting. The pattern ".*USER bob" leaves
    // room for the refusal that arrives ahead of the command.
    ScriptedServer server("> 220-Welcome\n"
                          ">> \\xff\\xfb\\x01\n"
                          "> 220 UniTree FTP server ready\n"
                          "< .*USER bob\n"
                          "> 331 Password please\n"
                          "< PASS secret\n"
                          "> 332 Account please\n"
                          "< ACCT acct1\n"
                          "> 230 Logged in\n"
                          "< SYST\n"
                          "> 215 UNIX Type: L8\n"
                          "< PWD\n"
                          "> 257 \"/home/bob\" is current\n");
    ASSERT_GT(server.port, 0);
    // No password or account is passed in, so each has to come from its hook when the server asks,
    // with 331 and then 332.
    ASSERT_EQ(do_connect(1, server.host(), "bob", std::nullopt, std::nullopt, nullptr), 0);
    const PaneRecord& p = pane(1);
    EXPECT_EQ(p.host_kind, HOST_REMOTE);
    EXPECT_EQ(p.current_dir, "/home/bob");
    EXPECT_EQ(p.host_text, server.host());
    EXPECT_EQ(p.user, "bob");
    EXPECT_EQ(p.system, SYS_UNIX);
    // SYST says no more than UNIX; the server type can only come from the greeting.
    EXPECT_EQ(p.server, SRV_UNIX_UNITREE);
    ASSERT_TRUE(p.masked_password);
    // The pane keeps the password masked, so it is unmasked here for the comparison.
    MaskedPassword clear = unmask_password(*p.masked_password);
    EXPECT_STREQ(reinterpret_cast<const char*>(clear.data()), "secret");
    EXPECT_EQ(p.account, "acct1");
    EXPECT_EQ(asked_password, 1);
    EXPECT_EQ(asked_account, 1);
    close_control(1);
    EXPECT_TRUE(server.finished_ok()) << server.log();
    // The refusal of the Telnet option went out before USER (the server's
    // log holds the bytes as UTF-8).
    EXPECT_NE(server.log().find("\xc3\xbf\xc3\xbe\x01USER bob"), std::string::npos);
    const std::string& log = log_text();
    EXPECT_NE(log.find("Right host: <-- 220-Welcome\n220 UniTree FTP server ready\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Right host: --> PASS\n"), std::string::npos);
    // Neither secret may show up anywhere in the log, although both were sent in clear to the
    // server.
    EXPECT_EQ(log.find("secret"), std::string::npos);
    EXPECT_EQ(log.find("acct1"), std::string::npos);
    EXPECT_NE(log.find("*** System is UNIX\n*** Server is UNIX_UNITREE\n"), std::string::npos);
}

TEST_F(Login, UserAloneLogsInAndSystFailureIsIgnored) {
    ScriptedServer server("> 220 Windows NT FTP Server\n"
                          "< USER ftp\n"
                          "> 230 Anonymous in\n"
                          "< SYST\n"
                          "> 500 unknown\n"
                          "< PWD\n"
                          "> 257 \"/\"\n");
    ASSERT_EQ(do_connect(0, server.host(), "ftp", std::nullopt, std::nullopt, nullptr), 0);
    EXPECT_FALSE(pane(0).masked_password);
    // The 230 directly after USER completes the login, so the dialog must not appear.
    EXPECT_EQ(asked_password, 0);
    // SYST was refused with 500, so the system is known from the greeting alone and must survive
    // the refusal.
    EXPECT_EQ(pane(0).system, SYS_NT);
    EXPECT_EQ(pane(0).current_dir, "/");
    close_control(0);
    EXPECT_TRUE(server.finished_ok()) << server.log();
}

// RFC 959 allows 120 ("ready in a moment") before the 220 greeting.
TEST_F(Login, ReadyInAMomentThenTheGreeting) {
    // Each 120 is a complete reply of its own. Two of them show that the login goes on reading
    // until another code comes and does not just skip one.
    ScriptedServer server("> 120 ready in 1 minute\n> 120 nearly\n> 220 ready\n< USER ftp\n"
                          "> 230 in\n< SYST\n> 215 UNIX\n< PWD\n> 257 \"/own\"\n");
    ASSERT_EQ(do_connect(0, server.host(), "ftp", std::nullopt, std::nullopt, nullptr), 0)
        << log_text();
    EXPECT_EQ(pane(0).current_dir, "/own");
    close_control(0);
    EXPECT_TRUE(server.finished_ok()) << server.log();
}

TEST_F(Login, GivenMaskedPasswordIsSentWithoutAsking) {
    ScriptedServer server("> 220 ready\n< USER bob\n> 331 pw\n< PASS s3 cr3t\n> 230 in\n"
                          "< SYST\n> 215 UNIX\n< PWD\n> 257 \"/\"\n");
    // The blank inside the password checks that PASS carries all of it after unmasking.
    auto masked = mask_password("s3 cr3t");
    ASSERT_EQ(do_connect(1, server.host(), "bob", masked, std::nullopt, nullptr), 0);
    EXPECT_EQ(asked_password, 0);
    close_control(1);
    EXPECT_TRUE(server.finished_ok()) << server.log();
}

TEST_F(Login, FailuresCloseTheConnectionWithTheirWarnings) {
    struct Case {
        const char* script;
        const char* warning; // nullptr: no warning at all
        bool cancel_account;
    } cases[] = {
        {"> 421 Too many users\n", "*** WARNING: Unable to connect to ", false},
        {"> 220 ready\n< USER bob\n> 530 no\n", "*** WARNING: Unable to log onto FTP server\n",
         false},
        {"> 220 ready\n< USER bob\n> 331 pw\n< PASS secret\n> 530 wrong\n",
         "*** WARNING: Unable to log onto FTP server\n", false},
        {"> 220 ready\n< USER bob\n> 331 pw\n< PASS secret\n> 332 acct\n", nullptr, true},
        {"> 220 ready\n< USER bob\n> 230 in\n< SYST\n> 215 UNIX\n< PWD\n> 550 no\n",
         "*** WARNING: Unable to get working directory.  Will log out\n", false},
        {"> 220 ready\n< USER bob\n> 331 pw\n< PASS secret\n> 421 bye\n",
         "*** WARNING: Unable to log onto FTP server\n", false},
    };
    // All cases use pane 1 in turn, so each failure must leave it fit for the next connect. The
    // log is cleared each time, or a warning from an earlier case could satisfy a later one.
    for (const auto& c : cases) {
        clear_log_text();
        // Only the case that ends at 332 cancels the account dialog; the user's own choice calls
        // for no warning.
        account = c.cancel_account ? std::nullopt : std::optional<std::string>("acct1");
        ScriptedServer server(c.script);
        EXPECT_EQ(do_connect(1, server.host(), "bob", std::nullopt, std::nullopt, nullptr), -1)
            << c.script;
        // After a failure at any stage the pane has no descriptor and no host.
        EXPECT_EQ(pane(1).control, -1);
        EXPECT_EQ(pane(1).host_kind, HOST_NONE);
        if (c.warning)
            EXPECT_NE(log_text().find(c.warning), std::string::npos) << log_text();
        else
            EXPECT_EQ(log_text().find("WARNING"), std::string::npos) << log_text();
        EXPECT_TRUE(server.finished_ok()) << server.log();
    }
}

TEST_F(Login, HostileRepliesTimeOutAsAWhole) {
    // Each reply has the configured time from its command on, however many
    // lines or bytes trickle in meanwhile; the window is repainted meanwhile.
    pref(PREF_Max_Time_For_Ftp_Reply).value = 2;
    int x[2];
    ASSERT_EQ(::pipe2(x, O_NONBLOCK), 0); // the hook is called when nothing may be there
    int exposures = 0;
    ui_hooks().x_fd = [&] { return x[0]; };
    ui_hooks().process_exposures = [&] {
        char c;
        // At most one byte is taken per call and an empty pipe is not counted, so the total equals
        // the number of bytes written.
        if (::read(x[0], &c, 1) == 1) ++exposures;
    };
    // The first two cases stall the greeting, once with endless lines and once with slow bytes.
    // The third greets properly and stalls the answer to USER, so there the limit runs from that
    // command.
    struct Case {
        const char* script;
        const char* warning;
    } cases[] = {
        {"flood 220-more\n", "*** WARNING: Unable to connect to "},
        {"trickle 0.4 220 a greeting that takes half a minute\n",
         "*** WARNING: Unable to connect to "},
        {"> 220 ready\n< USER bob\nflood 331-more\n",
         "*** WARNING: Unable to log onto FTP server\n"},
    };
    for (const auto& c : cases) {
        clear_log_text();
        ScriptedServer server(c.script);
        std::thread expose([&] {
            // Half a second falls well inside the limit of two, so the repaint has to happen while
            // the login is still waiting.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            (void)!::write(x[1], "e", 1);
        });
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(do_connect(1, server.host(), "bob", std::nullopt, std::nullopt, nullptr), -1)
            << c.script;
        auto waited = std::chrono::steady_clock::now() - t0;
        expose.join();
        // The lower bound allows for a little rounding below two seconds. The upper one fails if
        // each new line or byte were to restart the limit.
        EXPECT_GE(waited, std::chrono::milliseconds(1900)) << c.script;
        EXPECT_LT(waited, std::chrono::milliseconds(4000)) << c.script;
        EXPECT_NE(log_text().find("Right host: Timed out waiting for response from remote host.\n"),
                  std::string::npos)
            << log_text();
        EXPECT_NE(log_text().find(c.warning), std::string::npos) << log_text();
        EXPECT_TRUE(server.finished_ok()) << server.log();
    }
    // One repaint for each of the three cases.
    EXPECT_EQ(exposures, 3);
    ::close(x[0]);
    ::close(x[1]);
}

TEST_F(Login, RefusedLastDirectoryWarnsAndGoesOn) {
    pref(PREF_Use_Last_Dir_At_Login).value = 1;
    ScriptedServer server("> 220 ready\n< USER bob\n> 230 in\n< SYST\n> 215 UNIX\n"
                          "< CWD /gone\n> 550 No such directory\n< PWD\n> 257 \"/home\"\n");
    // The directory is filed under the same host text that is given to do_connect, so the login
    // finds it and tries CWD before it asks for PWD.
    add_directory_to_cache(server.host(), "/gone");
    ASSERT_EQ(do_connect(1, server.host(), "bob", std::nullopt, std::nullopt, nullptr), 0);
    // The directory comes from the PWD answer and not from the refused CWD.
    EXPECT_EQ(pane(1).current_dir, "/home");
    EXPECT_NE(log_text().find("*** WARNING: Unable to change directory to /gone\n"),
              std::string::npos);
    close_control(1);
    EXPECT_TRUE(server.finished_ok()) << server.log();
}

TEST_F(Login, NothingListeningIsUnableToConnect) {
    ScriptedServer server("close\n");
    int port = server.port;
    // Take the one connection the server accepts, so the port is closed after.
    ASSERT_EQ(do_connect(1, server.host(), "bob", std::nullopt, std::nullopt, nullptr), -1);
    server.finished_ok();
    clear_log_text();
    EXPECT_EQ(do_connect(1, "127.0.0.1 " + std::to_string(port), "bob", std::nullopt, std::nullopt,
                         nullptr),
              -1);
    // The system's own error text shows that the connect was really tried and refused, and did not
    // fail earlier over the host field.
    EXPECT_NE(
        log_text().find("Right host: (Local) Connecting socket stream - Connection refused\n"),
        std::string::npos)
        << log_text();
    EXPECT_NE(log_text().find("*** WARNING: Unable to connect to 127.0.0.1 "), std::string::npos);
}

// Run by tarvo_login_proftpd with a server started by tests/ftp-server.sh.
TEST_F(Login, RealServer) {
    const char* port = std::getenv("FTP_PORT");
    if (!port) GTEST_SKIP() << "needs FTP_PORT (run through login_proftpd_test.sh)";
    std::string host = std::string("127.0.0.1 ") + port;
    // FTP_PASS must be set whenever FTP_PORT is: a string cannot be made from a null pointer. The
    // same holds for FTP_USER below.
    password = std::getenv("FTP_PASS");
    ASSERT_EQ(do_connect(0, host, std::getenv("FTP_USER"), std::nullopt, std::nullopt, nullptr), 0)
        << log_text();
    EXPECT_EQ(pane(0).current_dir, "/");
    EXPECT_EQ(pane(0).system, SYS_UNIX);
    const std::string& log = log_text();
    // Each server greets in its own words.
    const std::string kind = std::getenv("FTP_KIND") ? std::getenv("FTP_KIND") : "proftpd";
    const char* greeting = kind == "vsftpd"      ? "220 (vsFTPd "
                           : kind == "pure-ftpd" ? "220---------- Welcome to Pure-FTPd"
                                                 : "220 ProFTPD Server";
    // Pane 0 is logged as the left host, with an extra blank that brings it level with "Right
    // host: ".
    EXPECT_NE(log.find(std::string("Left host:  <-- ") + greeting), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("Left host:  --> USER ") + std::getenv("FTP_USER") + "\n"),
              std::string::npos);
    EXPECT_NE(log.find("Left host:  --> PASS\n"), std::string::npos);
    EXPECT_NE(log.find("Left host:  <-- 215 UNIX Type: L8\n"), std::string::npos);
    EXPECT_NE(log.find("Left host:  <-- 257 \"/\" "), std::string::npos);
    EXPECT_EQ(log.find(std::getenv("FTP_PASS")), std::string::npos);
    close_control(0);

    // Anonymous, with a wrong password for the real user afterwards.
    ASSERT_EQ(
        do_connect(1, host, "anonymous", mask_password("me@example.org"), std::nullopt, nullptr),
        0);
    EXPECT_EQ(pane(1).current_dir, "/");
    close_control(1);
    password = "wrong";
    // Without this the 530 searched for below could come from an earlier login.
    clear_log_text();
    EXPECT_EQ(do_connect(1, host, std::getenv("FTP_USER"), std::nullopt, std::nullopt, nullptr),
              -1);
    EXPECT_NE(log_text().find("Right host: <-- 530 "), std::string::npos) << log_text();
}

// A host field the dialogs should not have let through fails the connect
// with a warning and opens nothing.
TEST_F(Login, UnreadableHostFieldFailsTheConnect) {
    // Two fields without a host and one with a word after the port: different parse errors, the
    // same outcome.
    for (const char* field : {"", "   ", "host 21 extra"}) {
        clear_log_text();
        EXPECT_EQ(do_connect(1, field, "bob", std::nullopt, std::nullopt, nullptr), -1) << field;
        EXPECT_EQ(pane(1).control, -1);
        // The whole log is compared, so even at the debug level no attempt to connect may have
        // left a trace.
        EXPECT_EQ(log_text(), "*** WARNING: Bug in do_connect()\n") << field;
    }
}
