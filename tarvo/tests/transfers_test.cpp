// Listings, transfers and the copy and delete engines: tables of the pure
// rules, the scripted server for replies no real server gives, and a real
// FTP server when the test runs with one.
#include "control_conn.h"
#include "copy_engine.h"
#include "data_port.h"
#include "delete_engine.h"
#include "listings.h"
#include "local_files.h"
#include "login.h"
#include "move_engine.h"
#include "password_mask.h"
#include "remote_cmds.h"
#include "server_types.h"
#include "table_geometry.h"
#include "test_support.h"
#include "transfer.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/socket.h>
#include <sys/un.h>

using namespace tarvo;
using tarvo_test::ScriptedServer;
using tarvo_test::TempHome;
namespace fs = std::filesystem;

namespace {

// Exercises listings, transfers and the copy, move and delete engines. The TransferRules tests
// call single functions with tables, while those built on this fixture work with real files and
// sockets under a private HOME. A scripted test writes down the expected dialogue, logs pane 1 in,
// drives a job step by step until it ends, and closes the control connection before it asks
// whether the server played its script to the end. Pane records, preferences, the log and the
// transfer context are shared by the whole process, so tests reset what they depend on. RealServer
// runs only when FTP_PORT is set.
struct Transfers : testing::Test {
    TempHome home;
    // Writing to a socket whose peer has closed raises SIGPIPE, which by default ends the process.
    // Ignored, it turns into a failed write that the code under test can report.
    void SetUp() override {
        ::signal(SIGPIPE, SIG_IGN);
        tarvo_test::fresh_state(DIAG_NORMAL);
        init_pane_records();
    }
    // This runs before the fixture's temporary HOME is destroyed, so the process does not stay in
    // a directory that is about to go. Both panes are closed because a test may have connected
    // either.
    void TearDown() override {
        // The engines change the working directory into the test's tree.
        if (::chdir("/") != 0) ADD_FAILURE();
        close_control(0);
        close_control(1);
    }
    // Logs pane `index` in to the scripted server (USER, SYST, PWD).
    void login(int index, ScriptedServer& s) {
        // A failed ASSERT returns from this helper only, not from the calling test. The log in the
        // message shows how far the dialogue came.
        ASSERT_EQ(do_connect(index, s.host(), "u", std::nullopt, std::nullopt, nullptr), 0)
            << log_text();
    }
};

// Lines starting with ">" are what the server sends, lines starting with "<" what it expects from
// the client. The 230 directly after USER means that no password is asked for, and the PWD reply
// makes "/d" the directory the pane starts in.
const char* LOGIN = "> 220 ready\n< USER u\n> 230 in\n< SYST\n> 215 UNIX Type: L8\n"
                    "< PWD\n> 257 \"/d\"\n";

} // namespace

// The last parenthesised group decides: "(x) then (77 bytes)" gives 77, the reverse order gives
// -1. A "k" multiplies by 1024, so 56k is 57344. Without a readable size the result is -1, which
// callers must keep apart from a size of 0.
TEST(TransferRules, ParseTransferSize) {
    struct {
        const char* reply;
        long long size;
    } cases[] = {
        {"150 Opening BINARY mode data connection for f (1234 bytes)", 1234},
        {"150 Opening f (56k)", 57344},
        {"150 Opening f (12)", 12},
        {"150 Opening f (12 blocks)", -1},
        {"150 Opening f", -1},
        {"150 (x) then (77 bytes)", 77},
        {"150 (77 bytes) then (x)", -1},
        {"150 (", -1},
        {"150 (99999999999999999999999 bytes)", -1},
        {"150 (000010000000000000000k)", -1}, // would overflow once multiplied
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_transfer_size(c.reply), c.size) << c.reply;
}

TEST(TransferRules, AsciiBothWays) {
    struct {
        std::vector<std::string> chunks;
        std::string local;
    } down[] = {
        {{"a\r\nb\r\n"}, "a\nb\n"},
        {{"a\r", "\nb"}, "a\nb"},       // CR at a chunk end, LF in the next
        {{"a\r", "b"}, "a\rb"},         // a lone CR stays
        {{"a\r"}, "a\r"},               // CR at the end of the data
        {{"a\r", "\r", "\n"}, "a\r\n"}, // only the CR before the LF goes
        {{"\r\r\n"}, "\r\n"},
    };
    for (const auto& c : down) {
        // The flag carries a CR from the end of one chunk into the next call, because only the
        // following byte tells whether it belongs to a line end. It must start as false and live
        // as long as the stream.
        bool pending = false;
        std::string out;
        for (const auto& chunk : c.chunks) {
            // The output can be one byte longer than the chunk. After "a\r" the chunk "b" yields
            // two bytes, the CR held back and then the "b".
            std::string buf(chunk.size() + 1, '\0');
            buf.resize(ascii_to_local(chunk.data(), chunk.size(), buf.data(), pending));
            out += buf;
        }
        // A CR still held when the data ends has no later call to write it, so the caller must add
        // it.
        if (pending) out += '\r';
        EXPECT_EQ(out, c.local) << c.chunks[0];
    }
    for (auto [in, net] : {std::pair<std::string, std::string>{"a\nb\n", "a\r\nb\r\n"},
                           {"no line feed", "no line feed"},
                           {"\n\n", "\r\n\r\n"}}) {
        // In the worst case the input is all line feeds and doubles in size, as "\n\n" does with
        // four bytes, so the buffer has twice the input's length.
        std::string buf(2 * in.size(), '\0');
        buf.resize(local_to_ascii(in.data(), in.size(), buf.data()));
        EXPECT_EQ(buf, net);
    }
}

TEST(TransferRules, MonitorPercentages) {
    struct {
        long long size, moved;
        int percent;
    } cases[] = {{1000, 0, 0},      {1000, 999, 99}, {1000, 1000, 100},
                 {1000, 5000, 100}, {0, 0, 100},     {-1, 500, -1},
                 {1000, -1, -1},    {3, 1, 33},      {1LL << 40, 1LL << 39, 50}};
    // Fractions are cut off, not rounded: 999 of 1000 is 99 and 1 of 3 is 33, so 100 appears only
    // once everything has arrived. More data than announced stays at 100, an empty file counts as
    // complete, and a negative size or count gives -1 for unknown.
    for (const auto& c : cases)
        EXPECT_EQ(monitor_percentage(c.size, c.moved), c.percent) << c.size << " " << c.moved;
}

TEST(TransferRules, TableLayoutAndHitTest) {
    // Cells 50 x 16: pitch 52 x 18 from a margin of 4.
    TableLayout empty = table_layout(0, 400, 200, 50, 16, 15);
    // An empty table still measures 1 by 1 instead of zero, and a click into it finds no entry.
    EXPECT_EQ(empty.columns, 0);
    EXPECT_EQ(empty.width, 1);
    EXPECT_EQ(empty.height, 1);
    EXPECT_EQ(table_hit(empty, 0, 50, 16, 10, 10), -1);
    // 25 entries, W = 216: (216-8)/52 = 4 columns, 7 rows; H = 116 shows only
    // (116-8)/18 = 6 rows, so the scroll bar's room leaves (216-15-15)/52 = 3.
    TableLayout t = table_layout(25, 216, 116, 50, 16, 15);
    // With three columns, 25 entries need 9 rows, as 25 / 3 is rounded up. The width and height
    // then come from the pitch plus a margin of 4 on both sides.
    EXPECT_EQ(t.columns, 3);
    EXPECT_EQ(t.rows, 9);
    EXPECT_EQ(t.width, 3 * 52 + 8);
    EXPECT_EQ(t.height, 9 * 18 + 8);
    // At a height of 400 there is room for (400-8)/18 = 21 rows. The 7 rows needed fit, no scroll
    // bar takes up width and the fourth column stays.
    TableLayout roomy = table_layout(25, 216, 400, 50, 16, 15);
    EXPECT_EQ(roomy.columns, 4);
    EXPECT_EQ(roomy.rows, 7);
    struct {
        int x, y, index;
    } hits[] = {
        {4, 4, 0},
        {53, 19, 0},
        {3, 10, -1},
        {10, 3, -1}, // margins
        {54, 10, -1},
        {55, 10, -1},
        {10, 20, -1},
        {10, 21, -1}, // the 2-pixel gaps
        {56, 10, 9},
        {10, 22, 1},
        {108, 4, 18},
        {108, 4 + 6 * 18, 24},
        {108, 4 + 7 * 18, -1}, // past the last entry
        {4 + 3 * 52, 4, -1},   // past the last column
    };
    // Entries run down the columns, so the index is column * 9 + row. At x = 108 the column is
    // (108-4)/52 = 2, which starts at entry 18, and six rows further down is entry 24, the last. A
    // cell covers 50 of its 52 pixels: x = 53 still hits, while 54 and 55 fall into the gap.
    for (const auto& h : hits)
        EXPECT_EQ(table_hit(t, 25, 50, 16, h.x, h.y), h.index) << h.x << "," << h.y;
}

TEST(TransferRules, StripTypeSymbol) {
    TempHome home;
    tarvo_test::fresh_state();
    struct {
        int symbols, system, server;
        const char* name;
        const char* stripped;
    } cases[] = {
        {1, SYS_UNIX, SRV_UNKNOWN, "dir/", "dir"},    {1, SYS_UNIX, SRV_UNKNOWN, "run*", "run"},
        {1, SYS_UNIX, SRV_UNKNOWN, "lnk@", "lnk"},    {1, SYS_UNIX, SRV_UNKNOWN, "sock=", "sock"},
        {1, SYS_UNIX, SRV_UNKNOWN, "plain", "plain"}, {0, SYS_UNIX, SRV_UNKNOWN, "star*", "star*"},
        {1, SYS_MAC, SRV_MAC_NCSATELNET, "F/", "F"},  {1, SYS_MAC, SRV_MAC_NCSATELNET, "F*", "F*"},
        {1, SYS_DOS, SRV_DOS_WINQVT, "D/", "D"},      {1, SYS_NT, SRV_NT, "D/", "D/"},
        {1, SYS_UNIX, SRV_UNKNOWN, "", ""},
    };
    // Which endings count as symbols depends on the server. On UNIX all four are removed,
    // NCSATELNET loses "/" but keeps "*", and NT keeps even the "/". With the preference off a
    // name such as "star*" must survive, since the star is then part of it.
    for (const auto& c : cases) {
        pref(PREF_Symbols_On_Dir_Entries).value = c.symbols;
        std::string n = c.name;
        strip_type_symbol(c.system, c.server, n);
        EXPECT_EQ(n, c.stripped) << c.name << " on " << c.system << "/" << c.server;
    }
}

TEST(TransferRules, ListingCleanUpPerServerType) {
    struct {
        int system, server;
        bool symbols;
        StringArray in, out;
    } cases[] = {
        {SYS_UNIX, SRV_UNKNOWN, false, {"b", ".", "..", "a"}, {"a", "b"}},
        {SYS_UNIX, SRV_UNKNOWN, true, {"b/", "./", "../", "a"}, {"a", "b/"}},
        {SYS_VMS, SRV_VMS_MULTINET, false, {"B.TXT;1", ".", ".."}, {".", "..", "B.TXT;1"}},
        {SYS_VMS, SRV_VMS_3_0, false, {"B.TXT;1", "A.DIR;1"}, {"a.dir;1", "b.txt;1"}},
        {SYS_MAC, SRV_MAC_NCSATELNET, false, {"Folder/", "f"}, {"Folder", "f"}},
        {SYS_MAC, SRV_MAC_NCSATELNET, true, {"Folder/"}, {"Folder/"}},
    };
    // The listing is cleaned in place, so the rows cannot be const. UNIX drops "." and "..", with
    // or without a trailing slash, whereas on VMS they are ordinary names and stay. VMS_3_0 names
    // also become lower case, and the results are sorted.
    for (auto& c : cases) {
        clean_short_listing(c.system, c.server, c.symbols, c.in);
        EXPECT_EQ(c.in, c.out) << c.system << "/" << c.server;
    }
    StringArray lines = {"total 12",
                         "drwxr-xr-x 2 x 4096 Jan 1 .",
                         "drwxr-xr-x 2 x 4096 Jan 1 ..",
                         "-rw-r--r-- 1 x 3 Jan 1 f",
                         "-rw-r--r-- 1 x 3 Jan 1 total",
                         "totally"};
    // Only the summary line and the two dot entries go. A file called "total" and the line
    // "totally" must stay, so matching the start of the line with the word alone would remove too
    // much. The order of the rest is kept.
    clean_long_listing(lines);
    EXPECT_EQ(lines,
              (StringArray{"-rw-r--r-- 1 x 3 Jan 1 f", "-rw-r--r-- 1 x 3 Jan 1 total", "totally"}));
    // The option letters are sent only where the server type takes them: VMS gets the bare command
    // even when symbols or the other long order are asked for. NT uses NLST with its own letters
    // for the long form.
    EXPECT_EQ(short_list_command(SYS_UNIX, 0, true), "NLST -aF");
    EXPECT_EQ(short_list_command(SYS_MAC, SRV_MAC_FTPD, true), "NLST -aF");
    EXPECT_EQ(short_list_command(SYS_UNIX, 0, false), "NLST -a");
    EXPECT_EQ(short_list_command(SYS_VMS, 0, true), "NLST");
    EXPECT_EQ(long_list_command(SYS_UNIX, false), "LIST -al");
    EXPECT_EQ(long_list_command(SYS_UNIX, true), "LIST -alt");
    EXPECT_EQ(long_list_command(SYS_NT, true), "NLST -galtr");
    EXPECT_EQ(long_list_command(SYS_VMS, true), "LIST");
}

TEST(TransferRules, ListingReaderAndUnsafeNames) {
    ListingReader r;
    std::string longname(5000, 'x');
    std::string data = "a\r\n" + longname + "\nlast";
    // Fed a byte at a time, as a slow server sends it.
    for (char c : data)
        r.feed(&c, 1);
    // With true, take also returns a last line that has no line feed, here "last". The CR before a
    // line feed is removed even though the two arrive in separate calls, and the name of 5000
    // characters comes through uncut.
    EXPECT_EQ(r.take(true), (StringArray{"a", longname, "last"}));
    for (const char* bad : {"", ".", "..", "a/b", "x\ry", "x\ny"})
        EXPECT_FALSE(safe_entry_name(bad)) << bad;
    // The explicit length keeps the NUL and the "b" in the string; built from the plain literal it
    // would end after "a" and be a harmless name.
    EXPECT_FALSE(safe_entry_name(std::string("a\0b", 3)));
    EXPECT_TRUE(safe_entry_name("...")) << "three dots are a name";
}

TEST(TransferRules, PaneDisplayTextFollowsTheLocale) {
    struct Case {
        const char* locale;
        std::string bytes, shown;
    } cases[] = {
        {"C.UTF-8", "caf\xc3\xa9.txt", "caf\xe9.txt"}, // a Latin-1 letter
        {"en_US.utf8",
         "\xe2\x82\xac"
         "5 dir/",
         "?5 dir/"},                              // beyond Latin-1
        {"de_DE.UTF-8", "\xf0\x9f\x98\x80", "?"}, // one character, one "?"
        {"C.UTF-8",
         "a\xff\xe9"
         "b",
         "a??b"},                                     // bytes that are no UTF-8
        {"C.UTF-8", "\xc3", "?"},                     // cut off at the end
        {"C.UTF-8", "\xc0\xaf\xe0\x80\xaf", "?????"}, // overlong "/" twice
        {"C.UTF-8",
         "\x1b[1m\xc2\x9b"
         "x",
         "?[1m?x"},                          // escapes, also C1
        {"C", "caf\xc3\xa9", "caf\xc3\xa9"}, // elsewhere the bytes as they are
        {"", "caf\xc3\xa9", "caf\xc3\xa9"},
    };
    // The value is copied before the first setenv, because changing the environment may invalidate
    // the pointer getenv returned. Null and empty are told apart so that the end can either
    // restore the variable or remove it.
    const char* old = std::getenv("LC_ALL");
    std::string saved = old ? old : "";
    // An empty LC_ALL counts as unset, and the lookup then goes on to LC_CTYPE and LANG. For the
    // last row to mean no locale at all, these two must be gone.
    unsetenv("LC_CTYPE");
    unsetenv("LANG");
    for (const Case& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        // In UTF-8 a whole valid character beyond Latin-1 becomes one "?", but invalid input gives
        // one "?" per byte: the four bytes of the emoji shrink to one, the five overlong bytes
        // stay five.
        EXPECT_EQ(pane_display_text(c.bytes), c.shown) << '"' << c.locale << "\" " << c.bytes;
    }
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST(TransferRules, SortStringsOnSortedAndReversedInput) {
    for (bool reversed : {false, true}) {
        StringArray a;
        // Inputs that are already in order, or nearly in reverse, drive a simple quicksort into
        // quadratic time, which 200000 entries would make plain. Counting down, "1000000" has
        // seven digits and the rest six, so as text it still sorts first.
        for (int i = 0; i < 200000; ++i)
            a.push_back(std::to_string(1000000 + (reversed ? -i : i)));
        StringArray want = a;
        std::sort(want.begin(), want.end());
        // The comparison returns a negative, zero or positive number like strcmp, unlike the
        // boolean one std::sort takes.
        sort_strings(a, a.size(),
                     [](const std::string& x, const std::string& y) { return x.compare(y); });
        EXPECT_EQ(a, want);
    }
}

TEST_F(Transfers, LocalListingsWithSymbolsAndHostileNames) {
    // The name holds a blank, both kinds of quote and a command substitution. If the listing
    // passed it to a shell unquoted, a file "pwned" would appear, which the end of the test looks
    // for in HOME and in the working directory.
    fs::path d = home.path("list dir;'\"$(touch pwned)");
    fs::create_directories(d / "sub");
    std::ofstream(d / "run") << "#!/bin/sh\n";
    fs::permissions(d / "run", fs::perms::owner_all);
    std::ofstream(d / "plain") << "x";
    fs::create_symlink("plain", d / "lnk");
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    std::string sp = (d / "sock").string();
    // sun_path has a small fixed size, so the path is copied only when it fits together with its
    // NUL. The file that bind makes remains after the socket is closed, and that is the entry to
    // be listed.
    if (sp.size() < sizeof sa.sun_path) {
        std::strcpy(sa.sun_path, sp.c_str());
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    }
    ::close(s);
    StringArray names;
    ASSERT_EQ(local_short_list(d.string(), &names, true), 0);
    // The link is shown as a link with "@" and not by what it points at, a plain file. The "*"
    // comes from the execute permission set above.
    EXPECT_EQ(names, (StringArray{"lnk@", "plain", "run*", "sock=", "sub/"}));
    ASSERT_EQ(local_short_list(d.string(), &names, false), 0);
    EXPECT_EQ(names, (StringArray{"lnk", "plain", "run", "sock", "sub"}));
    EXPECT_EQ(local_short_list(home.path("missing"), &names, false), -1);

    ASSERT_EQ(local_long_list(d.string(), &names), 0);
    // The five entries are left once the summary and the dot entries are gone. They are sorted by
    // name, so the link is the first line.
    ASSERT_EQ(names.size(), 5u);
    EXPECT_TRUE(names[0].ends_with(" lnk -> plain")) << names[0];
    EXPECT_FALSE(fs::exists(home.path("pwned")));
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(Transfers, RemoteListingRetriesEmptyAndRefused) {
    // A try consists of CWD, PORT and NLST, and a retry repeats all three. The data connection
    // goes from the server to the client, to the port named by the latest PORT command, which the
    // script writes as {lastport}.
    std::string script = LOGIN;
    script += "< CWD /d\n> 250 ok\n< PORT .*\n> 200 ok\n< NLST -a\n> 450 busy\n"
              "< CWD /d\n> 250 ok\n< PORT .*\n> 200 ok\n< NLST -a\n> 150 here\n"
              "connect 127.0.0.1 {lastport}\ndata b\\r\\n.\\r\\n..\\r\\na\\r\\nlast\ndclose\n"
              "> 226 done\n"
              "< CWD /e\n> 250 ok\n< PORT .*\n> 200 ok\n< NLST -a\n> 550 No files found\n"
              "< CWD /e\n> 250 ok\n< PORT .*\n> 200 ok\n< NLST\n> 550 No files found\n"
              "< CWD /e\n> 250 ok\n< PORT .*\n> 200 ok\n< NLST .\n> 550 No files found\n"
              // "-a" taken for a path: no names, a bare NLST refused; "." lists
              "< CWD /p\n> 250 ok\n< PORT .*\n> 200 ok\n< NLST -a\n> 150 here\n"
              "connect 127.0.0.1 {lastport}\ndclose\n> 226 done\n"
              "< CWD /p\n> 250 ok\n< PORT .*\n> 200 ok\n< NLST .\n> 150 here\n"
              "connect 127.0.0.1 {lastport}\ndata one\\r\\ntwo\\r\\n\ndclose\n> 226 done\n"
              "< CWD /q\n> 250 ok\n< PORT .*\n> 200 ok\n< NLST -a\n> 550 No such file\n"
              "< CWD /q\n> 250 ok\n< PORT .*\n> 200 ok\n< NLST\n"
              "> 500 Syntax error: NLST requires an argument\n"
              "< CWD /q\n> 250 ok\n< PORT .*\n> 200 ok\n< NLST .\n> 150 here\n"
              "connect 127.0.0.1 {lastport}\ndata three\\r\\n\ndclose\n> 226 done\n"
              // a server that takes "-a" for a path lists on the bare command
              "< CWD /h\n> 250 ok\n< PORT .*\n> 200 ok\n< NLST -a\n> 550 No such file\n"
              "< CWD /h\n> 250 ok\n< PORT .*\n> 200 ok\n< NLST\n> 150 here\n"
              "connect 127.0.0.1 {lastport}\ndata x\\r\\n.\\r\\n..\\r\\n.rc\\r\\n\ndclose\n"
              "> 226 done\n"
              "< CWD /f\n> 250 ok\n< PORT .*\n> 200 ok\n< NLST -a\n> 553 refused\n"
              "< CWD /g\n> 421 bye\n";
    ScriptedServer s(script);
    login(1, s);
    pref(PREF_Diagnostics).value = DIAG_VERBOSE;
    StringArray names;
    // The 450 is taken as temporary: the same command is sent again, and the second answer is
    // cleaned and sorted into a, b and last.
    ASSERT_EQ(remote_short_list(1, "/d", &names, false), 0) << log_text();
    EXPECT_EQ(names, (StringArray{"a", "b", "last"}));
    EXPECT_NE(log_text().find("*** Directory list failed.  Will retry.\n"), std::string::npos);
    // Three forms are tried in turn, "-a", the bare command and ".". When all of them are refused
    // with "No files found", the directory counts as empty, which is a success with no names and
    // not an error.
    ASSERT_EQ(remote_short_list(1, "/e", &names, false), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_NE(log_text().find("*** Directory list came back empty.\n"), std::string::npos);
    // Here "-a" succeeds without a single name, not even the dot entries, so the empty answer is
    // not believed and "NLST ." is tried next.
    ASSERT_EQ(remote_short_list(1, "/p", &names, false), 0) << s.log();
    EXPECT_EQ(names, (StringArray{"one", "two"}));
    ASSERT_EQ(remote_short_list(1, "/q", &names, false), 0) << s.log();
    EXPECT_EQ(names, (StringArray{"three"}));
    ASSERT_EQ(remote_short_list(1, "/h", &names, false), 0) << s.log();
    EXPECT_EQ(names, (StringArray{".rc", "x"}));
    // A 553 ends the attempt with -1 at once, as the script holds no second NLST for /f. The 421
    // that follows means that the server is closing the connection, and this gives the separate
    // code -3. It has to be the last dialogue of the script.
    EXPECT_EQ(remote_short_list(1, "/f", &names, false), -1);
    EXPECT_EQ(remote_short_list(1, "/g", &names, false), -3);
    close_control(1);
    EXPECT_TRUE(s.finished_ok()) << s.log();
}

TEST_F(Transfers, WrapperRetriesAndUploadRetry) {
    std::string script = LOGIN;
    // CWD with 450 three times then success; DELE refused; STOR 452 retried.
    script += "< CWD /x\n> 450 a\n< CWD /x\n> 451 b\n< CWD /x\n> 452 c\n< CWD /x\n> 250 ok\n"
              "< CWD /d\n> 250 ok\n< DELE f\n> 550 no\n"
              "< CWD /d\n> 250 ok\n< PORT .*\n> 200 ok\n< STOR up\n> 452 full\n"
              "< CWD /d\n> 250 ok\n< PORT .*\n> 200 ok\n< STOR up\n> 150 go\n"
              "connect 127.0.0.1 {lastport}\nrecv " +
              home.path("got") + "\n> 552 exceeded\n";
    ScriptedServer s(script);
    login(1, s);
    // The three temporary replies 450, 451 and 452 are each answered with another CWD, until the
    // 250 makes the call succeed.
    EXPECT_EQ(change_remote_dir(1, "/x", false, true), 0);
    // The path is split into a CWD to /d and a DELE of f. The 550 is final: the script contains
    // one DELE, so a second try would break the dialogue.
    EXPECT_EQ(delete_remote_file(1, "/d/f", false), -1);
    EXPECT_NE(log_text().find("550 no"), std::string::npos);
    home.write("up", "line1\nline2\n");
    TransferContext& t = transfer_context();
    // The context is one object for the whole process, so it is replaced by a fresh one before the
    // fields of this transfer are set.
    t = TransferContext{};
    t.src = 0;
    t.dst = 1;
    t.mode = MODE_ASCII;
    t.src_path = home.path("up");
    t.dst_path = "/d/up";
    t.entry_name = "up";
    const auto& m = transfer_method(HOST_LOCAL, HOST_REMOTE);
    // start covers everything up to the opening reply. The first STOR is refused with 452, and
    // start repeats CWD, PORT and STOR by itself before it returns 0.
    ASSERT_EQ(m.start(), 0) << log_text();
    int r;
    while ((r = m.step()) == 1) {
    }
    // The 552 comes after the data was sent, too late for start to try again. The step reports
    // R_RETRY and leaves the new attempt to its caller. The bytes had arrived by then, with CR LF
    // line ends, as the file written by the server shows.
    EXPECT_EQ(r, R_RETRY);
    close_control(1);
    EXPECT_TRUE(s.finished_ok()) << s.log();
    EXPECT_EQ(home.read("got"), "line1\r\nline2\r\n");
}

// A buffer left over from another transfer, or a path without a directory
// and a name, fails the one transfer before anything is opened.
TEST_F(Transfers, StaleBuffersAndUnsplittablePathsFailTheTransfer) {
    struct Row {
        int from, to;
        bool stale_buf, stale_netbuf;
        const char* path;
        const char* warning;
    } rows[] = {
        {HOST_REMOTE, HOST_LOCAL, true, false, "/d/f",
         "Programming bug in init_get() involving tcpbuf"},
        {HOST_LOCAL, HOST_REMOTE, true, false, "/d/f",
         "Programming bug in init_put() involving tcpbuf"},
        {HOST_LOCAL, HOST_REMOTE, false, true, "/d/f",
         "Programming bug in init_put() involving filebuf"},
        {HOST_REMOTE, HOST_LOCAL, false, false, "/", nullptr},
        {HOST_LOCAL, HOST_REMOTE, false, false, "", nullptr},
        {HOST_REMOTE, HOST_REMOTE, false, false, "f", nullptr},
    };
    home.write("src", "data");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        clear_log_text();
        TransferContext& t = transfer_context();
        t = TransferContext{};
        t.src = 1;
        t.dst = 0;
        // The remote side gets the path under test and the local side a good one. No pane is
        // connected here, so a start that went on to the network could not pass for the expected
        // failure with just this one warning.
        t.src_path = row.from == HOST_REMOTE ? row.path : home.path("src");
        t.dst_path = row.to == HOST_REMOTE ? row.path : home.path("dst");
        t.entry_name = "f";
        // Three bytes stand for what an unfinished transfer would leave behind. A start expects
        // both buffers to be empty and refuses instead of mixing old data into a new file.
        if (row.stale_buf) t.buf.assign(3, 'x');
        if (row.stale_netbuf) t.netbuf.assign(3, 'x');
        EXPECT_EQ(transfer_method(row.from, row.to).start(), R_FAIL);
        EXPECT_FALSE(fs::exists(home.path("dst")));
        if (row.warning) {
            EXPECT_EQ(log_text(), std::string("*** WARNING: ") + row.warning + "\n");
        }
    }
    // The rows leave filled buffers in the shared context; emptying it keeps them from failing the
    // next transfer.
    transfer_context() = TransferContext{};
}

// A transfer cut short and closed by 226 is no success: the size the 150
// reply named tells, or, where it named none, the server's answer to SIZE.
TEST_F(Transfers, DownloadShorterThanAnnouncedIsNoSuccess) {
    struct Row {
        const char* opening; // the 150 reply
        const char* data;
        const char* size; // what follows the 226: SIZE and its reply, or nothing
        int expected;
    } rows[] = {
        {"Opening BINARY mode data connection for f (20 bytes)", "0123456789", "", R_FAIL},
        {"Opening BINARY mode data connection for f (20 bytes)", "0123456789abcdefghij", "", 0},
        {"Opening BINARY mode data connection for f", "0123456789", "< SIZE f\n> 213 20\n", R_FAIL},
        {"Opening BINARY mode data connection for f", "0123456789abcdefghij",
         "< SIZE f\n> 213 20\n", 0},
        {"Here it comes", "0123456789", "< SIZE f\n> 502 not implemented\n", 0},
        // not asked again once the server said it does not know SIZE
        {"Here it comes", "0123456789", "", 0},
    };
    std::string script = LOGIN;
    // The rows share one connection, so their order counts. The fifth row's 502 teaches the client
    // that SIZE is unknown, and only therefore does the last row, with the same short data,
    // contain no SIZE command.
    for (const Row& row : rows)
        script += std::string("< CWD /d\n> 250 ok\n< PORT .*\n> 200 ok\n< RETR f\n> 150 ") +
                  row.opening + "\nconnect 127.0.0.1 {lastport}\ndata " + row.data +
                  "\ndclose\n> 226 done\n" + row.size;
    ScriptedServer s(script);
    login(1, s);
    const auto& m = transfer_method(HOST_REMOTE, HOST_LOCAL);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.opening) + " " + row.data);
        TransferContext& t = transfer_context();
        t = TransferContext{};
        t.src = 1;
        t.dst = 0;
        t.mode = MODE_BINARY;
        t.src_path = "/d/f";
        t.dst_path = home.path("f");
        t.entry_name = "f";
        ASSERT_EQ(m.start(), 0) << log_text();
        int r;
        while ((r = m.step()) == 1) {
        }
        // In the first row 10 of 20 announced bytes arrive and the 226 is overruled. In the third
        // the 150 names no size, so the 213 reply supplies the 20 that exposes the loss. With
        // neither source the 226 has to be believed, and the same ten bytes count as success.
        EXPECT_EQ(r, row.expected) << log_text();
    }
    close_control(1);
    EXPECT_TRUE(s.finished_ok()) << s.log();
}

TEST_F(Transfers, ServerTypeRulesForAlloAndDeletes) {
    // UniTree: a binary upload announces its size with ALLO before STOR.
    ScriptedServer unitree("> 220 UniTree FTP server ready\n< USER u\n> 230 in\n< SYST\n"
                           "> 215 UNIX Type: L8\n< PWD\n> 257 \"/d\"\n"
                           "< CWD /d\n> 250 ok\n< PORT .*\n> 200 ok\n< ALLO 5\n> 200 ok\n"
                           "< STOR f\n> 150 go\nconnect 127.0.0.1 {lastport}\nrecv " +
                           home.path("got") + "\n> 226 done\n");
    login(1, unitree);
    EXPECT_EQ(pane(1).server, SRV_UNIX_UNITREE);
    // Five bytes, the number the script expects after ALLO.
    home.write("f", "12345");
    TransferContext& t = transfer_context();
    t = TransferContext{};
    t.src = 0;
    t.dst = 1;
    t.src_path = home.path("f");
    t.dst_path = "/d/f";
    const auto& m = transfer_method(HOST_LOCAL, HOST_REMOTE);
    ASSERT_EQ(m.start(), 0) << log_text();
    int r;
    while ((r = m.step()) == 1) {
    }
    EXPECT_EQ(r, 0);
    close_control(1);
    EXPECT_TRUE(unitree.finished_ok()) << unitree.log();
    EXPECT_EQ(home.read("got"), "12345");

    // MAC_FTPD: a file goes with DELE, a directory (CWD works) with RMD.
    ScriptedServer mac("> 220 Quelm's Macintosh FTP daemon\n< USER u\n> 230 in\n< SYST\n"
                       "> 215 MACOS Quelm's Server\n"
                       "< PWD\n> 257 \"/d\"\n"
                       "< CWD /d/f\n> 550 not a folder\n< CWD /d\n> 250 ok\n< DELE f\n> 250 ok\n"
                       "< CWD /d/sub\n> 250 ok\n< CWD /d\n> 250 ok\n< RMD sub\n> 250 ok\n");
    login(1, mac);
    DeleteJob del;
    del.pane = 1;
    // Level 0 holds the entries chosen in the pane, relative to its current directory "/d" from
    // the PWD reply.
    del.levels[0] = {"f", "sub"};
    // delete_step returns true once the job is over. For f the trial CWD is refused, so it is a
    // file. For sub the CWD succeeds, and the client has to return to /d before RMD, as it cannot
    // name sub from inside it.
    while (!delete_step(del)) {
    }
    EXPECT_EQ(del.outcome, DeleteJob::DONE);
    close_control(1);
    EXPECT_TRUE(mac.finished_ok()) << mac.log() << log_text();

    // VMS_3_0: an emptied subdirectory B of [A] goes with RMD of "[A]B";
    // one directly below the top has no such form and is reported.
    EXPECT_EQ(vms_parent_form("DISK:[A.B]"), "DISK:[A]B");
    EXPECT_EQ(vms_parent_form("DISK:[A]"), "");
}

// Each entry renamed into the destination; a refusal warns and goes on, an
// abort stops before the next entry, a lost connection ends the job.
TEST_F(Transfers, MoveEntries) {
    ScriptedServer server(std::string(LOGIN) + "< RNFR /d/a\n> 350 more\n< RNTO /e/a\n> 250 ok\n"
                                               "< RNFR /d/b\n> 550 no\n"
                                               "< RNFR /d/c\n> 350 more\n< RNTO /e/c\n> 250 ok\n"
                                               "< RNFR /d/d\nclose\n");
    login(1, server);
    MoveJob job;
    job.pane = 1;
    job.destination = "/e";
    job.entries = {"a", "b", "..", "c", "d", "never"};
    // One step handles one entry. The entry ".." is refused with a warning and without a command,
    // which the script proves by having no RNFR for it between b and c.
    while (!move_step(job)) {
    }
    EXPECT_EQ(job.outcome, MoveJob::LOST);
    // An entry leaves the queue before it is tried, so d is gone although its rename was cut off,
    // and only the untouched entry remains.
    EXPECT_EQ(job.entries, std::deque<std::string>{"never"});
    EXPECT_TRUE(server.finished_ok()) << server.log();
    EXPECT_NE(log_text().find("*** Successfully moved:  a\n"), std::string::npos);
    EXPECT_NE(log_text().find("*** WARNING: Unable to move b\n"), std::string::npos);
    EXPECT_NE(log_text().find("*** WARNING: Unable to move ..\n"), std::string::npos);
    EXPECT_NE(log_text().find("*** Successfully moved:  c\n"), std::string::npos);
    close_control(1);

    // Locally, with an abort after the first entry.
    fs::create_directories(home.path("src"));
    fs::create_directories(home.path("dst"));
    home.write("src/x", "1");
    home.write("src/y", "2");
    // No login fills in the record of a local pane, so the test sets kind, system and directory
    // itself.
    pane(0).host_kind = HOST_LOCAL;
    pane(0).system = SYS_UNIX;
    pane(0).current_dir = home.path("src");
    MoveJob local;
    local.destination = home.path("dst");
    local.entries = {"x", "y"};
    // The first step moves x and returns false because y is still waiting. The next one sees the
    // abort request before it takes y, so y stays in its old place and the job ends as ABORTED.
    EXPECT_FALSE(move_step(local));
    local.abort_requested = true;
    EXPECT_TRUE(move_step(local));
    EXPECT_EQ(local.outcome, MoveJob::ABORTED);
    EXPECT_TRUE(fs::exists(home.path("dst/x")));
    EXPECT_TRUE(fs::exists(home.path("src/y")));
    EXPECT_NE(log_text().find("*** WARNING: Move(s) aborted\n"), std::string::npos);
}

// Run by tarvo_transfers_proftpd with a server started by tests/ftp-server.sh.
TEST_F(Transfers, RealServer) {
    // Without the variable there is no server to talk to, and the test is skipped instead of
    // failed. The other FTP_ variables are read on the assumption that they are set together with
    // it.
    const char* port = std::getenv("FTP_PORT");
    if (!port) GTEST_SKIP() << "needs FTP_PORT (run through transfers_proftpd_test.sh)";
    // This is the server's root as a directory on this machine, which lets the test compare and
    // prepare remote files without going through FTP.
    const fs::path remote_root = std::getenv("FTP_HOME");
    std::string host = std::string("127.0.0.1 ") + port;
    auto connect = [&](int index) {
        ASSERT_EQ(do_connect(index, host, std::getenv("FTP_USER"),
                             mask_password(std::getenv("FTP_PASS")), std::nullopt, nullptr),
                  0)
            << log_text();
    };
    connect(1);
    pref(PREF_Diagnostics).value = DIAG_DEBUG;
    // A local tree with a binary file, a text file and nested directories.
    fs::path local = home.path("local");
    fs::create_directories(local / "tree/a/b");
    // The 3 MiB and 7 bytes make 3145735, the number looked for in the log below. The odd length
    // leaves a partial block at the end, and the random bytes include line ends and NULs that a
    // conversion would damage. The fixed seed gives the same data on each run.
    std::string blob(3 * 1024 * 1024 + 7, '\0');
    std::mt19937 rng(7);
    for (auto& c : blob)
        c = static_cast<char>(rng());
    std::ofstream(local / "tree/blob", std::ios::binary) << blob;
    std::ofstream(local / "tree/a/text") << "one\ntwo\n";
    std::ofstream(local / "tree/a/b/empty"); // NOLINT(bugprone-unused-raii): makes an empty file
    pane(0).host_kind = HOST_LOCAL;
    pane(0).current_dir = local.string();
    // The number of steps is bounded, so a job that makes no progress ends as a wrong outcome and
    // not as a hanging test.
    auto run = [](CopyJob& job) {
        for (int i = 0; i < 1000000 && !copy_step(job); ++i) {
        }
        return job.outcome;
    };
    // The type is set on the remote panes before the first step, since a connection still has the
    // type of the previous job: after the ASCII copy a binary one would otherwise be converted.
    auto make_job = [&](int op, int mode, int src, int dst, StringArray entries) {
        CopyJob job = make_copy_job(op, mode, src, dst, entries);
        for (int index : {dst, src}) {
            if (pane(index).host_kind == HOST_REMOTE) {
                EXPECT_EQ(exchange_type(index, mode), 0);
            }
        }
        return job;
    };
    // diff -r compares directories as well as single files and exits with 0 only when nothing
    // differs.
    auto same_tree = [](const fs::path& a, const fs::path& b) {
        std::string cmd = "diff -r '" + a.string() + "' '" + b.string() + "'";
        return std::system(cmd.c_str()) == 0;
    };

    // Rcopy up, then down into another directory: both trees equal.
    CopyJob up = make_job(OP_RCOPY, MODE_BINARY, 0, 1, {"tree"});
    EXPECT_EQ(run(up), CopyJob::FINISHED) << log_text();
    EXPECT_TRUE(same_tree(local / "tree", remote_root / "tree")) << log_text();
    EXPECT_NE(log_text().find("*** Successfully transferred file:  tree/blob\n      3145735 bytes "
                              "transferred in "),
              std::string::npos)
        << log_text();
    // Rcopy onto the existing remote directory stops at once.
    CopyJob again = make_job(OP_RCOPY, MODE_BINARY, 0, 1, {"tree"});
    // A directory that cannot be made is a warning about one entry. The job itself still ends as
    // FINISHED, so the log has to be checked as well.
    EXPECT_EQ(run(again), CopyJob::FINISHED);
    EXPECT_NE(log_text().find("*** WARNING: Unable to make directory /tree\n"), std::string::npos);

    fs::create_directories(local / "down");
    pane(0).current_dir = (local / "down").string();
    CopyJob down = make_job(OP_RCOPY, MODE_BINARY, 1, 0, {"tree"});
    EXPECT_EQ(run(down), CopyJob::FINISHED) << log_text();
    EXPECT_TRUE(same_tree(local / "tree", local / "down/tree"));

    // ASCII download of the text file gives it back; Copy of a directory is
    // no file; an unsafe listed name is refused.
    clear_log_text();
    pane(1).current_dir = "/tree/a";
    fs::create_directories(local / "ascii");
    pane(0).current_dir = (local / "ascii").string();
    CopyJob text = make_job(OP_COPY, MODE_ASCII, 1, 0, {"text", "b", "../escape"});
    EXPECT_EQ(run(text), CopyJob::FINISHED);
    EXPECT_TRUE(same_tree(local / "tree/a/text", local / "ascii/text"));
    EXPECT_NE(log_text().find("*** WARNING: Unable to initialize transfer of b\n"),
              std::string::npos)
        << log_text();
    EXPECT_NE(log_text().find("*** WARNING: Unable to initialize transfer of ../escape\n"),
              std::string::npos);

    // Abort in the middle of a download: the urgent abort is answered, the
    // job ends as aborted and the connection goes on working.
    {
        // At 64 MiB the file is far from complete after the three steps taken below, so the abort
        // meets a running transfer.
        std::string big(64 * 1024 * 1024, 'b');
        std::ofstream(remote_root / "tree/a/big", std::ios::binary) << big;
        CopyJob abort = make_job(OP_COPY, MODE_BINARY, 1, 0, {"big"});
        int steps = 0;
        while (!copy_step(abort) && ++steps < 3) {
        }
        ASSERT_EQ(abort.outcome, CopyJob::RUNNING) << log_text();
        abort.abort_requested = true;
        EXPECT_EQ(run(abort), CopyJob::ABORTED) << log_text();
        // What had arrived before the abort stays on disk as a shorter file.
        EXPECT_LT(fs::file_size(local / "ascii/big"), big.size());
        std::string pwd;
        // If a reply to the aborted transfer were still unread, PWD would receive that one instead
        // of its own. A correct answer shows that commands and replies are in step again.
        EXPECT_EQ(print_working_dir(1, &pwd), 0) << log_text();
        fs::remove(remote_root / "tree/a/big");
    }

    // Store_Unique: a second download of the same file goes to text.1.
    pref(PREF_Store_Unique).value = 1;
    CopyJob unique = make_job(OP_COPY, MODE_BINARY, 1, 0, {"text"});
    EXPECT_EQ(run(unique), CopyJob::FINISHED);
    EXPECT_TRUE(fs::exists(local / "ascii/text.1"));
    pref(PREF_Store_Unique).value = 0;

    // Remote to remote: a second connection to the server copies the blob.
    connect(0);
    pane(0).current_dir = "/tree";
    ASSERT_EQ(make_remote_dir(1, "/fxp"), 0);
    pane(1).current_dir = "/fxp";
    CopyJob fxp = make_job(OP_COPY, MODE_BINARY, 0, 1, {"blob"});
    EXPECT_EQ(run(fxp), CopyJob::FINISHED) << log_text();
    EXPECT_TRUE(same_tree(remote_root / "tree/blob", remote_root / "fxp/blob"));

    // View fetches into a private directory; a View that fails removes only
    // what it made, never the file an earlier copy left in the context.
    ::setenv("TMPDIR", home.dir.c_str(), 1);
    pane(1).current_dir = "/tree/a";
    for (const char* name : {"text", "missing"}) {
        // Pane 1 is given for both sides because a View has no target pane. The destination fields
        // filled from it are then replaced by a local directory, made under HOME through the
        // TMPDIR set above.
        CopyJob view = make_job(OP_VIEW, MODE_BINARY, 1, 1, {name});
        view.dst_kind = HOST_LOCAL;
        view.dst_system = SYS_UNIX;
        view.dst_base = make_temp_dir_name();
        ASSERT_TRUE(view.dst_base.starts_with(home.dir + "/tarvo")) << view.dst_base;
        EXPECT_EQ(run(view), CopyJob::FINISHED);
        // After a successful View the file belongs to the caller, who removes it together with its
        // directory. For "missing" nobody calls remove_view_file, so the check after this block
        // shows that the failed job cleaned up by itself.
        if (std::string(name) == "text") {
            EXPECT_EQ(view.view_path, view.dst_base + "/text");
            EXPECT_TRUE(same_tree(local / "tree/a/text", view.view_path));
            remove_view_file(view.view_path);
        }
        EXPECT_FALSE(fs::exists(view.dst_base)) << name;
    }
    EXPECT_TRUE(fs::exists(local / "ascii/text.1"));
    ::unsetenv("TMPDIR");

    // Rename, then a recursive delete of the whole remote tree.
    EXPECT_EQ(rename_remote(1, "/fxp/blob", "/fxp/blob2"), 0);
    EXPECT_TRUE(fs::exists(remote_root / "fxp/blob2"));
    // Renaming a file that does not exist is refused by the server and gives -1; the connection
    // stays usable for the delete that follows.
    EXPECT_EQ(rename_remote(1, "/fxp/none", "/fxp/x"), -1);
    pane(1).current_dir = "/";
    DeleteJob del;
    del.pane = 1;
    del.recursive = true;
    del.levels[0] = {"tree", "fxp"};
    for (int i = 0; i < 100000 && !delete_step(del); ++i) {
    }
    EXPECT_EQ(del.outcome, DeleteJob::DONE);
    EXPECT_FALSE(fs::exists(remote_root / "tree")) << log_text();
    EXPECT_FALSE(fs::exists(remote_root / "fxp"));
    // Logged names are relative to the pane's directory and include the levels in between, here
    // three directories deep.
    EXPECT_NE(log_text().find("*** Successfully deleted:  tree/a/b/empty\n"), std::string::npos);

    // A local recursive delete too.
    pane(0).host_kind = HOST_LOCAL;
    pane(0).current_dir = local.string();
    DeleteJob ldel;
    ldel.pane = 0;
    ldel.recursive = true;
    ldel.levels[0] = {"down"};
    for (int i = 0; i < 100000 && !delete_step(ldel); ++i) {
    }
    EXPECT_FALSE(fs::exists(local / "down"));
}

TEST(TransferRules, LongListType) {
    const StringArray lines = {
        "total 12",
        "drwxr-xr-x   3 u  u   4096 Jan  1 12:00 sub",
        "lrwxrwxrwx   1 u  u      8 Feb 28  2024 link -> /outside",
        "lrwxrwxrwx   1 u  u      8 Feb 28  2024 arrow -> x -> y",
        "-rw-r--r--   1 u  u      5 Mar  3 09:15  lead",
        "-rw-r--r--   1 u  u      5 Mar  3 09:15 two  blanks",
        "-rw-r--r--   1 u  5 2024-03-03 09:15 iso",
        "-rw-r--r--   1 u  u      5 Mar  3 09:15 Jan 1 2020 x",
    };
    // The type 0 means that no line describes the name. "lead" is refused because the listed name
    // begins with a blank, and "12" because the summary line is no entry. "arrow -> x -> y" can be
    // divided at either arrow, so both "arrow" and "arrow -> x" are accepted as the link. In the
    // last line the name itself looks like a date, so the search must not settle for the last date
    // it finds.
    struct {
        const char* name;
        char type;
    } cases[] = {{"sub", 'd'},         {"link", 'l'},  {"arrow", 'l'},
                 {"arrow -> x", 'l'},  {" lead", '-'}, {"lead", 0},
                 {"two  blanks", '-'}, {"iso", '-'},   {"Jan 1 2020 x", '-'},
                 {"outside", 0},       {"12", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(long_list_type(lines, c.name), c.type) << c.name;
}

namespace {

// A tree with a link out of it of every kind, beside what they point at.
struct LinkedTree {
    fs::path root;
    // Outside the tree lie a directory and a file that must survive. The links inside point at
    // both of them, at a target that does not exist, and back up to the parent, where a walk that
    // followed links would go round in circles.
    explicit LinkedTree(const fs::path& at) : root(at) {
        fs::create_directories(root / "ltree/sub");
        fs::create_directories(root / "victim");
        std::ofstream(root / "ltree/f.txt") << "f";
        std::ofstream(root / "ltree/sub/g.txt") << "g";
        std::ofstream(root / "victim/important.txt") << "keep";
        std::ofstream(root / "lone.txt") << "keep too";
        fs::create_directory_symlink(root / "victim", root / "ltree/dirlink");
        fs::create_symlink(root / "lone.txt", root / "ltree/filelink");
        fs::create_symlink(root / "nowhere", root / "ltree/dangling");
        fs::create_directory_symlink("..", root / "ltree/sub/uplink");
    }
    // A file that is gone reads as an empty line, so deletion and changed contents both give
    // false.
    bool outside_intact() const {
        auto read = [](const fs::path& p) {
            std::ifstream in(p);
            std::string s;
            std::getline(in, s);
            return s;
        };
        return read(root / "victim/important.txt") == "keep" &&
               read(root / "lone.txt") == "keep too";
    }
};

} // namespace

// A recursive delete or copy of a local tree takes every link for an entry:
// the links go (or are skipped), what they point at stays.
TEST_F(Transfers, LocalTreeWalksStayInside) {
    LinkedTree tree(home.path("t"));
    pane(0).host_kind = HOST_LOCAL;
    pane(0).system = SYS_UNIX;
    pane(0).current_dir = home.path("t");
    pane(1).host_kind = HOST_LOCAL;
    pane(1).system = SYS_UNIX;
    fs::create_directories(home.path("copy"));
    pane(1).current_dir = home.path("copy");
    // Both panes are local and have different directories, so the recursive copy goes from t to
    // copy without a server.
    CopyJob copy = make_copy_job(OP_RCOPY, MODE_BINARY, 0, 1, {"ltree"});
    for (int i = 0; i < 100000 && !copy_step(copy); ++i) {
    }
    EXPECT_EQ(copy.outcome, CopyJob::FINISHED) << log_text();
    EXPECT_TRUE(fs::exists(home.path("copy/ltree/sub/g.txt"))) << log_text();
    EXPECT_TRUE(fs::exists(home.path("copy/ltree/f.txt")));
    for (const char* link : {"dirlink", "filelink", "dangling", "sub/uplink"}) {
        // symlink_status looks at the link itself. Plain exists would follow it and report a
        // copied dangling link as absent.
        EXPECT_FALSE(fs::exists(fs::symlink_status(home.path("copy/ltree/") + link))) << link;
        EXPECT_NE(log_text().find(std::string("*** WARNING: Skipped symbolic link ltree/") + link),
                  std::string::npos)
            << link;
    }

    DeleteJob del;
    del.recursive = true;
    // The job works in pane 0, whose directory still contains the tree after the copy.
    del.levels[0] = {"ltree"};
    for (int i = 0; i < 100000 && !delete_step(del); ++i) {
    }
    EXPECT_EQ(del.outcome, DeleteJob::DONE);
    EXPECT_FALSE(fs::exists(fs::symlink_status(home.path("t/ltree")))) << log_text();
    EXPECT_TRUE(tree.outside_intact());
    EXPECT_NE(log_text().find("*** Successfully deleted:  ltree/dirlink\n"), std::string::npos);
    // The log names the entries a delete touches, so the absence of this name shows that the walk
    // did not enter the directory behind dirlink.
    EXPECT_EQ(log_text().find("important"), std::string::npos) << log_text();
}

// Remotely the type comes from the parent's long listing: a link is DELE,
// never a CWD and a walk; a server that cannot list long is asked with CWD.
TEST_F(Transfers, RemoteDeleteTakesTypesFromLongListing) {
    // These helpers write the dialogue of one operation: a long listing, a listing of names, and a
    // delete or RMD. All of them start with a CWD, because the client names entries relative to
    // the directory it is in.
    auto listing = [](const char* dir, const std::string& lines) {
        return std::string("< CWD ") + dir + "\n> 250 ok\n< PORT .*\n> 200 ok\n< LIST -al\n" +
               "> 150 here\nconnect 127.0.0.1 {lastport}\ndata " + lines + "\ndclose\n> 226 done\n";
    };
    auto names = [](const char* dir, const std::string& lines) {
        return std::string("< CWD ") + dir + "\n> 250 ok\n< PORT .*\n> 200 ok\n< NLST -a\n" +
               "> 150 here\nconnect 127.0.0.1 {lastport}\ndata " + lines + "\ndclose\n> 226 done\n";
    };
    auto dele = [](const char* dir, const char* verb, const char* name) {
        return std::string("< CWD ") + dir + "\n> 250 ok\n< " + verb + " " + name + "\n> 250 ok\n";
    };
    const std::string l = "lrwxrwxrwx 1 u u 9 Jan  1 12:00 ";
    // The order of the script is the order of the walk. The listing of /d shows rtree as a
    // directory, then its names and its long listing are fetched. The names arrive unsorted but
    // are deleted sorted, links with DELE like files. At sub the walk goes down, removes g.txt,
    // comes back for the RMD and goes on with up; rtree itself goes last, once it is empty.
    std::string script =
        std::string(LOGIN) + listing("/d", "drwxr-xr-x 3 u u 4096 Jan  1 12:00 rtree\\r\\n") +
        names("/d/rtree", "sub\\r\\nf.txt\\r\\ndirlink\\r\\nfilelink\\r\\ndangling\\r\\nup\\r\\n") +
        listing("/d/rtree", "total 4\\r\\n" + l + "dangling -> /nowhere\\r\\n" + l +
                                "dirlink -> ../keepme\\r\\n-rw-r--r-- 1 u u 1 Jan  1 12:00 "
                                "f.txt\\r\\n" +
                                l + "filelink -> /keep.txt\\r\\n" +
                                "drwxr-xr-x 2 u u 4096 Jan  1 12:00 sub\\r\\n" + l +
                                "up -> ..\\r\\n") +
        dele("/d/rtree", "DELE", "dangling") + dele("/d/rtree", "DELE", "dirlink") +
        dele("/d/rtree", "DELE", "f.txt") + dele("/d/rtree", "DELE", "filelink") +
        names("/d/rtree/sub", "g.txt\\r\\n") +
        listing("/d/rtree/sub", "-rw-r--r-- 1 u u 1 Jan  1 12:00 g.txt\\r\\n") +
        dele("/d/rtree/sub", "DELE", "g.txt") + dele("/d/rtree", "RMD", "sub") +
        dele("/d/rtree", "DELE", "up") + dele("/d", "RMD", "rtree") +
        // A server that refuses LIST: only CWD tells.
        "< CWD /d\n> 250 ok\n< PORT .*\n> 200 ok\n< LIST -al\n> 500 no\n< CWD /d/plain\n"
        "> 550 not a directory\n" +
        dele("/d", "DELE", "plain");
    ScriptedServer server(script);
    login(1, server);
    // A new job is made for each call, so the second one asks for the long listing of /d again,
    // and this time gets the 500.
    auto run = [](std::deque<std::string> entries) {
        DeleteJob del;
        del.pane = 1;
        del.recursive = true;
        del.levels[0] = std::move(entries);
        for (int i = 0; i < 100000 && !delete_step(del); ++i) {
        }
        return del.outcome;
    };
    EXPECT_EQ(run({"rtree"}), DeleteJob::DONE) << log_text();
    EXPECT_EQ(run({"plain"}), DeleteJob::DONE) << log_text();
    close_control(1);
    EXPECT_TRUE(server.finished_ok()) << server.log() << log_text();
    // Falling back to CWD after the refused LIST is normal operation and must not leave a warning.
    EXPECT_EQ(log_text().find("WARNING"), std::string::npos) << log_text();
}
