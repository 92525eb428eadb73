// The engine and the transfer children against a scripted server, for the
// replies that no real server gives on request.
#include "ftp_engine.h"
#include "listing_model.h"
#include "scripted_fixture.h"
#include "site_manager.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

using pelko_test::Scripted;
using pelko_test::Slurp;

namespace {

// The pieces "pasv", "listen" and the 227 reply are shared by the transfer scripts. {p1} and {p2}
// stand for the two port numbers of the listening data socket. The text ends with a line end, so
// the next step can follow directly. It is a plain char pointer, so one side of each + must be a
// std::string.
const char* kPasv = "< pasv\nlisten\n> 227 Entering Passive Mode (127,0,0,1,{p1},{p2})\n";

// A multi-line reply ends at a line with the opening code and a space. "221 not the end" has
// another code and "220-still" has a hyphen, so neither ends it. Reply() keeps the last line with
// its CRLF, while the sink gets every line with a bare line feed.
TEST_F(Scripted, MultiLineGreetingIsReadWhole) {
    // Start is called directly because Connect would put its own "220 ready" first and pass no
    // sink.
    int port = Start("> 220-Welcome\n> 220-second line\n> 221 not the end\n> 220-still\n"
                     "> 220 done\n");
    FILE* sink = std::tmpfile();
    ASSERT_TRUE(FtpConnect("127.0.0.1", port, sink));
    EXPECT_EQ(Reply(), "220 done\r\n");
    std::rewind(sink);
    // The zeroed buffer and the read of one byte less than its size leave a terminator for the
    // string comparison.
    char buf[512] = {};
    std::fread(buf, 1, sizeof buf - 1, sink);
    std::fclose(sink);
    EXPECT_STREQ(buf, "220-Welcome\n220-second line\n221 not the end\n220-still\n220 done\n");
    Finish();
}

TEST_F(Scripted, ShortRepliesAndRepliesInPieces) {
    // "> " sends a whole line and ">> " sends just the bytes given. The first reply is two
    // characters long and still counts as success. The second comes as "25", "0 fine\r" and "\n",
    // so both its code and its line end are split between reads.
    Connect("< cwd a\n> 25\n< cwd b\n>> 25\nsleep 0.2\n>> 0 fine\\r\nsleep 0.2\n>> \\n\n");
    EXPECT_TRUE(FtpCwd("a"));
    EXPECT_EQ(Reply(), "25\r\n");
    EXPECT_TRUE(FtpCwd("b"));
    EXPECT_EQ(Reply(), "250 fine\r\n");
    Finish();
}

TEST_F(Scripted, OverlongLineIsCutNotSplit) {
    // The line has 4 + 296 = 300 characters. The reply holds 255 with its CRLF, so 253 characters
    // are kept and the other 47 must be read and thrown away.
    std::string longLine = "250 " + std::string(296, 'x');
    Connect("< cwd a\n> " + longLine + "\n< cwd b\n> 550 no\n");
    EXPECT_TRUE(FtpCwd("a"));
    std::string r = Reply();
    EXPECT_EQ(r.size(), 255u);
    EXPECT_EQ(r.substr(0, 4), "250 ");
    EXPECT_EQ(r.substr(253), "\r\n");
    EXPECT_FALSE(FtpCwd("b")); // the rest of the long line is not taken for this reply
    EXPECT_EQ(Reply(), "550 no\r\n");
    Finish();
}

TEST_F(Scripted, TinyDestinationsStayInBounds) {
    Connect("> 250 first\n> 251 second\n> 252 third\n< cwd a\n> 250 ok\n");
    // The first four bytes are a guard in front of the destination and the last four are the
    // destination itself, which the read of size 4 fills exactly, terminator included.
    char area[8];
    std::memset(area, '#', sizeof area);
    char* dest = area + 4;
    // A size of 0 must not use up a line. Three lines are sent for the three reads that follow; a
    // fourth taken here would leave the last read with nothing.
    EXPECT_EQ(FtpReadLine(dest, 0), 0);
    EXPECT_EQ(FtpReadLine(dest, 1), 0); // the line is cut to nothing
    EXPECT_EQ(dest[0], 0);
    // Size 2 has room for one character and the terminator, and the line end wins over the text.
    // With size 4 there is room for one character of "252 third" before the CRLF.
    EXPECT_EQ(FtpReadLine(dest, 2), 1);
    EXPECT_STREQ(dest, "\n");
    EXPECT_EQ(FtpReadLine(dest, 4), 3);
    EXPECT_STREQ(dest, "2\r\n");
    EXPECT_EQ(std::string(area, 4), "####");
    EXPECT_TRUE(FtpCwd("a"));
    Finish();
}

TEST_F(Scripted, LinesAcrossTheBufferEndAreJoined) {
    // 40 continuation lines of 250 bytes in one piece: more than the buffer.
    std::string chunk;
    // Each body is padded to 248 characters and the CRLF makes 250, so the loop gives 10000 bytes.
    // The line ends are written as escapes because a real one would end the script step.
    for (int i = 0; i < 40; ++i) {
        std::string body = "211-line " + std::to_string(i) + " ";
        body += std::string(248 - body.size(), 'a' + i % 26);
        chunk += body + "\\r\\n";
    }
    chunk += "211 end\\r\\n";
    Connect("< site help\n>> " + chunk + "\n");
    FILE* sink = std::tmpfile();
    EXPECT_TRUE(FtpSite("help", sink));
    EXPECT_EQ(Reply(), "211 end\r\n");
    std::rewind(sink);
    char line[1024];
    int n = 0;
    while (std::fgets(line, sizeof line, sink)) {
        // Each continuation line reaches the sink as 248 characters and a line feed, so 249. The
        // 41st line is "211 end" and is counted but not measured here.
        if (n < 40) {
            EXPECT_EQ(std::strlen(line), 249u) << line;
            EXPECT_EQ(std::string(line).rfind("211-line " + std::to_string(n) + " ", 0), 0u);
        }
        ++n;
    }
    std::fclose(sink);
    EXPECT_EQ(n, 41);
    Finish();
}

TEST_F(Scripted, GreetingThatNeverComesTimesOut) {
    // The script has no greeting, just a silence longer than the engine's 30-second step. The
    // server's own limit of 40 seconds lies beyond that silence, so it does not cut the wait
    // short.
    int port = Start("sleep 34\n", 40);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(FtpConnect("127.0.0.1", port, nullptr));
    auto secs =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t0);
    // The cast drops fractions, so a wait of 29.9 seconds counts as 29. The upper bound stays
    // below the 34 seconds after which the server would move on. Finish is not called, because
    // there is no connection to send QUIT on; TearDown kills the server.
    EXPECT_GE(secs.count(), 29);
    EXPECT_LE(secs.count(), 33);
    EXPECT_EQ(FtpCurrent(), nullptr);
}

// A hostile server: replies that never end, or come one byte at a time,
// are one step of 30 seconds as a whole, however much arrives meanwhile.
class Hostile : public Scripted, public ::testing::WithParamInterface<const char*> {};

// A timer that started again with each byte received would never run out here, so the bounds hold
// only if the 30 seconds cover the greeting as a whole.
TEST_P(Hostile, EndlessGreetingEndsWithTheStep) {
    int port = Start(GetParam(), 60);
    testing::internal::CaptureStderr();
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(FtpConnect("127.0.0.1", port, nullptr));
    auto secs =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Control socket read failed\n"),
              std::string::npos);
    EXPECT_GE(secs.count(), 29);
    EXPECT_LE(secs.count(), 33);
    EXPECT_EQ(FtpCurrent(), nullptr);
}

// The trickled greeting has 34 characters, so at two seconds each it needs over a minute, well
// past the limit.
INSTANTIATE_TEST_SUITE_P(Replies, Hostile,
                         ::testing::Values("flood 220-and more\n",
                                           "trickle 2 220 a greeting that takes a minute\n"),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the script text itself cannot serve. The first word of
                             // the script picks the name; a new kind of script needs its own
                             // branch, or two cases would share a name.
                             return std::string(info.param).substr(0, 5) == "flood"
                                        ? "ContinuationLinesForEver"
                                        : "OneByteEveryTwoSeconds";
                         });

TEST_F(Scripted, PwdWithoutItsClosingQuoteIsRefused) {
    // The path has 308 characters, so its closing quote lies beyond the 253 that are kept of the
    // line. The second reply is short and simply has no closing quote.
    std::string deep = "/" + std::string(307, 'd'); // cut at the reply buffer
    Connect("< pwd\n> 257 \"" + deep + "\" is current\n< pwd\n> 257 \"/open ended\n" +
            "< pwd\n> 257 \"/a\" ok\n");
    SiteRecord site;
    // The field holds a known value first, so a refused reply that had written part of a path into
    // it would show.
    SetField(site.directory, "/before");
    EXPECT_FALSE(FtpPwd(site));
    EXPECT_FALSE(FtpPwd(site));
    EXPECT_STREQ(site.directory, "/before");
    EXPECT_TRUE(FtpPwd(site));
    EXPECT_STREQ(site.directory, "/a");
    Finish();
}

TEST_F(Scripted, HostileListingFieldsSkipTheirLines) {
    // A name of 1 MiB, a size past 64 bits, then lines that are fine.
    std::string huge = dir_ + "/huge";
    {
        std::ofstream f(huge, std::ios::binary);
        // The 1 MiB name passes the 8192-byte line limit and its line is skipped with a message.
        // The size of twenty nines does not fit in 64 bits and is skipped without one. The size on
        // the next line is the largest that fits. The 8000-character name makes a line of 32 +
        // 8000 characters, still under the limit.
        f << "-rw-r--r-- 1 u g 7 Jan  1  2000 " << std::string(1 << 20, 'n') << "\r\n"
          << "-rw-r--r-- 1 u g 99999999999999999999 Jan  1  2000 big\r\n"
          << "-rw-r--r-- 1 u g 9223372036854775807 Jan  1  2000 max\r\n"
          << "-rw-r--r-- 1 u g 7 Jan  1  2000 " << std::string(8000, 'k') << "\r\n"
          << "-rw-r--r-- 1 u g 7 Jan  1  2000 ok.txt\r\n";
    }
    Connect(std::string("< type A\n> 200 ok\n") + kPasv + "< list .\n> 150 here\naccept\n" +
            "datafile " + huge + "\ndclose\n> 226 done\n");
    testing::internal::CaptureStdout();
    auto entries = ReadRemoteListing(kSysUnix, false);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    for (const auto& e : *entries)
        names.push_back(e.name.size() > 20 ? "long:" + std::to_string(e.name.size()) : e.name);
    // Long names are compared by their length. "./" and "../" are not in the data sent;
    // ReadRemoteListing adds them, which puts "max" at index 4.
    EXPECT_EQ(names, (std::vector<std::string>{"./", "../", "ok.txt", "long:8000", "max"}));
    EXPECT_EQ((*entries)[4].size, INT64_MAX);
    EXPECT_EQ(out, "error getting time (line longer than 8192 bytes)\n");
    Finish();
}

TEST_F(Scripted, LoginRules) {
    // The server follows the script in order, so a command too many or too few shows up as a
    // missed step. A 230 to USER ends the login at once, a 331 asks for PASS, and after the 530
    // the next step is already "cwd y".
    Connect("< user anon\n> 230 no password needed\n< cwd x\n> 250 ok\n"
            "< user joe\n> 331 password\n< pass secret\n> 230 in\n"
            "< user bad\n> 530 go away\n< cwd y\n> 250 ok\n");
    EXPECT_TRUE(FtpLogin("anon", "unused", nullptr));
    EXPECT_TRUE(FtpCwd("x")); // no PASS went out before this
    EXPECT_TRUE(FtpLogin("joe", "secret", nullptr));
    EXPECT_FALSE(FtpLogin("bad", "secret", nullptr));
    EXPECT_FALSE(FtpLogin(std::string(60, 'u'), "p", nullptr)); // too long: nothing sent
    EXPECT_TRUE(FtpCwd("y"));
    Finish();
}

TEST_F(Scripted, ShortCommandsUseTheirVerbs) {
    Connect("< mkd docs\n> 257 created\n< RMD old\n> 250 ok\n< DELE f\n> 250 ok\n"
            "< RNFR a\n> 350 go on\n< RNTO b\n> 250 ok\n< RNFR x\n> 550 none\n"
            "< size big\n> 213 5368709120\n< size bad\n> 550 no\n"
            "< pwd\n> 257 \"/a \"\"b\"\"\" is current\n< site chmod 600 f\n> 200 done\n");
    // The slash at the end is not sent: the script expects "mkd docs".
    EXPECT_TRUE(FtpMkdir("docs/"));
    EXPECT_TRUE(FtpRmdir("old"));
    EXPECT_TRUE(FtpDelete("f"));
    EXPECT_TRUE(FtpRename("a", "b"));
    EXPECT_FALSE(FtpRename("x", "y")); // no RNTO after a refused RNFR
    // 5368709120 is 5 GiB and does not fit in 32 bits.
    std::int64_t size = 0;
    EXPECT_TRUE(FtpSize("big", size));
    EXPECT_EQ(size, 5368709120LL);
    EXPECT_FALSE(FtpSize("bad", size));
    SiteRecord site;
    EXPECT_TRUE(FtpPwd(site));
    // Inside the quoted path a doubled quote stands for one quote, and a single one ends the path.
    // The reply "/a ""b""" and its last quote thus give /a "b".
    EXPECT_STREQ(site.directory, "/a \"b\"");
    EXPECT_TRUE(FtpSite("chmod 600 f", nullptr));
    Finish();
}

TEST_F(Scripted, LineEndsInNamesNeverReachTheServer) {
    // The script has a step for the last command alone. The three before it must be refused inside
    // the engine, since anything sent for them would meet the wrong step.
    Connect("< cwd ok\n> 250 ok\n");
    EXPECT_FALSE(FtpCwd("a\r\nDELE x"));
    EXPECT_FALSE(FtpDelete("x\nDELE y"));
    EXPECT_FALSE(FtpCwd(std::string(300, 'd')));
    EXPECT_TRUE(FtpCwd("ok"));
    Finish();
}

TEST_F(Scripted, DataGoesToTheControlPeerWhateverPasvNames) {
    Connect("< type A\n> 200 ok\n< pasv\nlisten\n"
            "> 227 Entering Passive Mode (192,168,1,2,{p1},{p2})\n< list .\n> 150 here\naccept\n"
            "data -rw-r--r-- 1 u g 5 Jan  1  2000 f\\r\\n\ndclose\n> 226 done\n");
    std::string out = dir_ + "/listing";
    EXPECT_TRUE(FtpList(out, "."));
    EXPECT_EQ(Slurp(out), "-rw-r--r-- 1 u g 5 Jan  1  2000 f\r\n");
    Finish();
}

TEST_F(Scripted, PasvWithoutParenthesisFailsWithoutConnecting) {
    // The script has no "listen" and no "list" step: after the 227 that cannot be read, the next
    // command must be "pwd".
    Connect("< type A\n> 200 ok\n< pasv\n> 227 Entering Passive Mode 127,0,0,1,4,1\n"
            "< pwd\n> 257 \"/\"\n");
    EXPECT_FALSE(FtpList(dir_ + "/listing", "."));
    SiteRecord site;
    EXPECT_TRUE(FtpPwd(site));
    Finish();
}

TEST_F(Scripted, ListingThatCannotBeStoredKeepsTheConnectionInStep) {
    Connect(std::string("< type A\n> 200 ok\n") + kPasv +
            "< list .\n> 150 here\naccept\ndata x\ndclose\n> 226 done\n< pwd\n> 257 \"/\"\n");
    // The local path cannot be opened, yet the script still expects "list", the data connection
    // and the 226 to be gone through. If the engine gave up early, FtpPwd would get a reply of the
    // listing.
    EXPECT_FALSE(FtpList(dir_ + "/no/such/dir/listing", "."));
    SiteRecord site;
    EXPECT_TRUE(FtpPwd(site));
    Finish();
}

TEST_F(Scripted, SystRefusedProbesTheListing) {
    // Four calls are served in turn. The first falls back to a listing that begins with "total",
    // the second and third are judged by the SYST text, and the fourth has both SYST and the
    // listing refused.
    Connect(std::string("< syst\n> 500 what\n< type A\n> 200 ok\n") + kPasv +
            "< list .\n> 150 here\naccept\ndata total 0\\r\\n\ndclose\n> 226 done\n"
            "< syst\n> 215 Windows_NT\n< syst\n> 215 MACOS\n"
            "< syst\n> 502 no\n< type A\n> 200 ok\n< pasv\n> 502 no\n");
    int type = -1;
    std::optional<std::string> text;
    EXPECT_TRUE(GetSystemType(type, text));
    EXPECT_EQ(type, kSysTotal);
    EXPECT_FALSE(text);
    EXPECT_TRUE(GetSystemType(type, text));
    EXPECT_EQ(type, kSysWindowsNT);
    EXPECT_EQ(*text, "215 Windows_NT\r\n");
    EXPECT_TRUE(GetSystemType(type, text));
    EXPECT_EQ(type, kSysUnsupported);
    // The call before left kSysUnsupported here, so without the reset the next check would pass
    // even if the call wrote nothing.
    type = -1;
    EXPECT_TRUE(GetSystemType(type, text)); // neither SYST nor a listing
    EXPECT_EQ(type, kSysUnsupported);
    // SetUp points TMPDIR at this directory, so a temporary file left behind would be found here.
    for (const auto& f : fs::directory_iterator(dir_)) // no probe file is left
        EXPECT_NE(f.path().filename().string().rfind("pelko", 0), 0u) << f.path();
    Finish();
}

TEST_F(Scripted, RemoteListingIsParsedAndUnsafeNamesDropped) {
    Connect(std::string("< type A\n> 200 ok\n") + kPasv +
            "< list .\n> 150 here\naccept\n"
            "data total 2\\r\\n-rw-r--r-- 1 u g 7 Jan  1  2000 ok.txt\\r\\n"
            "-rw-r--r-- 1 u g 7 Jan  1  2000 ../../evil\\r\\n"
            "drwxr-xr-x 2 u g 0 Feb  2 10:00 dir\\r\\n\ndclose\n> 226 done\n");
    auto entries = ReadRemoteListing(kSysUnix, false);
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    for (const auto& e : *entries)
        names.push_back(e.name);
    // The "total" line is no entry, the name with "../" in it is dropped, and a directory gets a
    // slash at its end. "dir/" comes before "ok.txt" although the server sent it later.
    EXPECT_EQ(names, (std::vector<std::string>{"./", "../", "dir/", "ok.txt"}));
    for (const auto& f : fs::directory_iterator(dir_)) // the temporary listing is gone
        EXPECT_NE(f.path().filename().string().rfind("pelko", 0), 0u) << f.path();
    Finish();
}

TEST_F(Scripted, RefusedListingIsNoListing) {
    // The refusal comes after the port was announced, so the engine must clean up a data
    // connection that the server never accepts.
    Connect(std::string("< type A\n> 200 ok\n") + kPasv + "< list .\n> 550 no access\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadRemoteListing(kSysUnix, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error reading listing files! (nil)\n");
    for (const auto& f : fs::directory_iterator(dir_))
        EXPECT_NE(f.path().filename().string().rfind("pelko", 0), 0u) << f.path();
    Finish();
}

TEST_F(Scripted, AbortReplies) {
    Connect("< abor\n> 225 ABOR command successful\n"
            "< abor\n> 426 Transfer aborted\n> 226 Abort successful\n"
            "< abor\n>> 226 Transfer complete\\r\\n225 ABOR command successful\\r\\n\n"
            "< abor\n> 500 unknown\n"
            "< abor\n> 200 ABOR done\n"
            "< pwd\n> 257 \"/\"\n");
    // The first ABOR has one reply and the next two have two each. In the third, "226 Transfer
    // complete" belongs to the transfer, so reading goes on to the 225. Stopping early would hand
    // the leftover reply to the next command.
    EXPECT_TRUE(FtpAbort());
    EXPECT_TRUE(FtpAbort());
    EXPECT_TRUE(FtpAbort());
    EXPECT_EQ(Reply(), "225 ABOR command successful\r\n");
    EXPECT_FALSE(FtpAbort());
    EXPECT_TRUE(FtpAbort()); // a 2xx reply that names ABOR
    SiteRecord site;
    EXPECT_TRUE(FtpPwd(site)); // every reply was read
    Finish();
}

TEST_F(Scripted, DownloadWordsAndFinalReply) {
    Connect(std::string("< type I\n> 200 ok\n") + kPasv +
            "< retr f\n> 150 here\naccept\ndata hello\ndclose\n> 451 local error\n");
    auto w = Collect(FtpRetrieve(dir_ + "/f", "f", 'I'));
    // A positive word is a count of bytes moved, here the 5 of "hello"; the last word tells how
    // the transfer ended. The 451 after the data turns the end into a bad one, with exit status 2,
    // but what was written stays in the file.
    EXPECT_EQ(w.words, (std::vector<std::int32_t>{5, kWordBadEnd}));
    EXPECT_EQ(w.status, 2);
    EXPECT_EQ(Slurp(dir_ + "/f"), "hello");
    Finish();
}

TEST_F(Scripted, RefusedRetrTouchesNoLocalFile) {
    Connect(std::string("< type I\n> 200 ok\n") + kPasv + "< retr f\n> 550 no such file\n");
    // The old content survives only if the local file is not emptied before the server has
    // accepted RETR.
    std::ofstream(dir_ + "/f") << "keep";
    auto w = Collect(FtpRetrieve(dir_ + "/f", "f", 'I'));
    // The refusal word is followed by a length and then the text, here the 16 bytes of "550 no
    // such file" without a line end.
    EXPECT_EQ(w.Refusal(), "550 no such file");
    EXPECT_EQ(w.status, 1);
    EXPECT_EQ(Slurp(dir_ + "/f"), "keep");
    Finish();
}

// A server that cannot resume sends the whole file, which replaces the part.
TEST_F(Scripted, RefusedRestFetchesTheWholeFile) {
    Connect(std::string("< type I\n> 200 ok\n") + kPasv +
            "< rest 4\n> 502 Command 'REST' not implemented\n< retr f\n> 150 here\naccept\n"
            "data 12345678\ndclose\n> 226 done\n< pwd\n> 257 \"/\"\n");
    std::ofstream(dir_ + "/f") << "part";
    // The offset 4 is the length of "part". After the refused REST, the child reports the restart
    // and then 8 bytes, and the file must hold those 8 alone, not "part12345678".
    auto w = Collect(FtpResume(dir_ + "/f", "f", 4, 'I'));
    EXPECT_EQ(w.words, (std::vector<std::int32_t>{kWordRestarted, 8, kWordDone}));
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(Slurp(dir_ + "/f"), "12345678");
    SiteRecord site;
    EXPECT_TRUE(FtpPwd(site));
    Finish();
}

// "type" and "pasv" go out together: a refused type still has the pasv
// reply read after it, so the commands that follow get their own replies.
TEST_F(Scripted, RefusedTypeKeepsTheConnectionInStep) {
    Connect("< type I\n> 504 not that type\n< pasv\n> 502 no\n"
            "< type I\n> 200 ok\n< pasv\n> 421 going away\n< pwd\n> 257 \"/\"\n");
    std::ofstream(dir_ + "/up") << "data";
    // The download runs first and meets the refused type; the upload then meets the refused pasv.
    // Were the first 502 left unread, the upload would take it as the answer to its own "type".
    for (bool upload : {false, true}) {
        auto w = Collect(upload ? FtpStore(dir_ + "/up", "up", 'I')
                                : FtpRetrieve(dir_ + "/f", "f", 'I'));
        EXPECT_EQ(w.words, (std::vector<std::int32_t>{kWordNotStarted}));
        EXPECT_EQ(w.status, 1);
    }
    EXPECT_FALSE(fs::exists(dir_ + "/f"));
    SiteRecord site;
    EXPECT_TRUE(FtpPwd(site));
    EXPECT_EQ(std::string(site.directory), "/");
    Finish();
}

TEST_F(Scripted, ResumeAppends) {
    Connect(std::string("< type I\n> 200 ok\n") + kPasv +
            "< rest 4\n> 350 restarting\n< retr f\n> 150 here\naccept\ndata 5678\ndclose\n"
            "> 226 done\n");
    std::ofstream(dir_ + "/f") << "1234";
    auto w = Collect(FtpResume(dir_ + "/f", "f", 4, 'I'));
    // The count covers what this transfer brought, 4 bytes, not the 8 that the file ends up with.
    // There is no restart word, because the 350 accepted the offset.
    EXPECT_EQ(w.words, (std::vector<std::int32_t>{4, kWordDone}));
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(Slurp(dir_ + "/f"), "12345678");
    Finish();
}

// Preliminary replies are never final: after the first 1xx the reader
// skips more of them, so the next command gets its own reply.
TEST_F(Scripted, FurtherPreliminaryRepliesAreSkipped) {
    struct Row {
        const char* what;
        const char* before; // the replies to RETR before the data
        const char* after;  // and after it
    } rows[] = {
        {"one 150", "> 150 here\n", "> 226 done\n"},
        {"three 150s", "> 150 a\n> 150 b\n> 150 here it comes\n", "> 226 done\n"},
        {"125 then 150", "> 125 open\n> 150 here\n", "> 226 done\n"},
        {"150 then a multi-line 226", "> 150 here\n", "> 226-first\n> 226 done\n"},
    };
    // Each row runs a server of its own in the same directory. Finish has to end one before
    // Connect starts the next, because server_ holds a single process. The "/own" path shows that
    // FtpPwd got its own reply and not one left from the transfer.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Connect(std::string("< type I\n> 200 ok\n") + kPasv + "< retr f\n" + row.before +
                "accept\ndata hello\ndclose\n" + row.after + "< pwd\n> 257 \"/own\"\n");
        auto w = Collect(FtpRetrieve(dir_ + "/f", "f", 'I'));
        EXPECT_EQ(w.words, (std::vector<std::int32_t>{5, kWordDone}));
        SiteRecord site;
        EXPECT_TRUE(FtpPwd(site));
        EXPECT_STREQ(site.directory, "/own");
        Finish();
    }
    // A listing, and a greeting that begins with 120.
    int port =
        Start("> 120 ready in a moment\n> 220 ready\n< type A\n> 200 ok\n" + std::string(kPasv) +
              "< list .\n> 150 a\n> 150 b\n> 150 here\naccept\n"
              "data -rw-r--r-- 1 u g 1 Jan  1  2000 f\\r\\n\ndclose\n> 226 done\n"
              "< pwd\n> 257 \"/own\"\n");
    ASSERT_TRUE(FtpConnect("127.0.0.1", port, nullptr));
    std::string failure;
    auto entries = ReadRemoteListing(kSysUnix, false, ".", &failure);
    ASSERT_TRUE(entries);
    // The one file sent, plus "./" and "../".
    EXPECT_EQ(entries->size(), 3u);
    EXPECT_EQ(failure, "");
    SiteRecord site;
    EXPECT_TRUE(FtpPwd(site));
    EXPECT_STREQ(site.directory, "/own");
    Finish();
}

TEST_F(Scripted, ListingFailuresSayWhy) {
    std::string rows;
    for (int i = 0; i < 3; ++i)
        rows += "-rw-r--r-- 1 u g 1 Jan  1  2000 f" + std::to_string(i) + "\\r\\n";
    // Each of the four calls below uses up one part of this script: a listing cut off by a 426, a
    // refused one, one whose port is 0 * 256 + 1 = 1, and a connection closed on "type A".
    Connect(std::string("< type A\n> 200 ok\n") + kPasv + "< list .\n> 150 here\naccept\ndata " +
            rows + "\ndclose\n> 426 Connection closed; transfer aborted\n" +
            "< type A\n> 200 ok\n" + kPasv + "< list .\n> 550 no access\n" +
            "< type A\n> 200 ok\n< pasv\n> 227 Entering Passive Mode (127,0,0,1,0,1)\n" +
            "< type A\nclose\n");
    std::string failure;
    auto entries = ReadRemoteListing(kSysUnix, false, ".", &failure);
    ASSERT_TRUE(entries); // what came is shown, and said to be a part
    EXPECT_EQ(entries->size(), 5u);
    EXPECT_EQ(failure, "Listing incomplete: 426 Connection closed; transfer aborted");
    // The same string is passed each time, and a new failure replaces the old text instead of
    // being added to it.
    EXPECT_FALSE(ReadRemoteListing(kSysUnix, false, ".", &failure));
    EXPECT_EQ(failure, "550 no access");
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(ReadRemoteListing(kSysUnix, false, ".", &failure)); // a closed data port
    EXPECT_EQ(failure, "Listing failed: no data connection");
    // A refused data connection must be reported at once rather than after a full wait of 30
    // seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    EXPECT_FALSE(ReadRemoteListing(kSysUnix, false, ".", &failure)); // the server went away
    EXPECT_EQ(failure, "Listing failed: no reply");
    Finish();
}

// "150" and then no row and no final reply is no listing at all.
TEST_F(Scripted, PreliminaryReplyAndThenNothingIsNoReply) {
    Connect(std::string("< type A\n> 200 ok\n") + kPasv +
            "< list .\n> 150 here\naccept\ndclose\nclose\n");
    std::string failure;
    testing::internal::CaptureStderr();
    ReadRemoteListing(kSysUnix, false, ".", &failure);
    testing::internal::GetCapturedStderr();
    // With rows received, a bad end gives a partial listing and "Listing incomplete"; here there
    // is neither a row nor a final reply, so the text is that of a lost server.
    EXPECT_EQ(failure, "Listing failed: no reply");
    Finish();
}

TEST_F(Scripted, WaitsCallTheHookAndADeadConnectionIsNotWaitedOn) {
    // The server holds back its answer to QUIT for 20 seconds, so a close that waited for it would
    // break the 10-second bound below.
    Connect("< cwd a\nsleep 0.5\n> 250 ok\n< quit\nsleep 20\n");
    int calls = 0;
    FtpSetWaitHook([](void* data) { ++*static_cast<int*>(data); }, &calls);
    EXPECT_TRUE(FtpCwd("a"));
    // The hook holds the address of a local variable, so it must be removed before the test
    // returns.
    FtpSetWaitHook(nullptr, nullptr);
    EXPECT_GE(calls, 2);
    FtpMarkDead();
    auto t0 = std::chrono::steady_clock::now();
    FtpClose(); // QUIT is sent, its reply not awaited
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    EXPECT_EQ(FtpCurrent(), nullptr);
}

TEST(Engine, CommandsThatFit) {
    // "retr " and 248 characters make 253, the longest command that fits; one more is refused. A
    // line feed is refused at any length.
    EXPECT_TRUE(FtpCommandFits("retr " + std::string(248, 'n')));
    EXPECT_FALSE(FtpCommandFits("retr " + std::string(249, 'n')));
    EXPECT_FALSE(FtpCommandFits("retr a\nb"));
}

TEST_F(Scripted, LocalWriteErrorHasItsOwnWord) {
    std::string data(3000, 'd');
    Connect(std::string("< type I\n> 200 ok\n") + kPasv + "< retr big\n> 150 here\naccept\ndata " +
            data + "\ndclose\n> 226 done\n< pwd\n> 257 \"/\"\n");
    // A file size limit stands in for a full disk.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default the signal for passing the size limit kills the process. Ignored, it lets the
    // write fail with EFBIG instead, and the forked child inherits both this setting and the
    // limit.
    signal(SIGXFSZ, SIG_IGN);
    // Just the soft limit is lowered. The hard limit stays as it was, since an ordinary process
    // could not raise it again. The server was started earlier and is not affected.
    rlimit small{1000, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    auto w = Collect(FtpRetrieve(dir_ + "/big", "big", 'I'));
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    ASSERT_GE(w.words.size(), 2u);
    // The error word and its errno are the last two words. They are counted from the end because
    // byte counts may come before them.
    EXPECT_EQ(w.words[w.words.size() - 2], kWordLocalError);
    EXPECT_EQ(w.words.back(), EFBIG);
    EXPECT_EQ(fs::file_size(dir_ + "/big"), 1000u); // the part stays a part
    SiteRecord site;
    EXPECT_TRUE(FtpPwd(site)); // the child read the transfer's final reply
    Finish();
}

TEST_F(Scripted, UnopenableLocalFileEndsWithTheFailureWord) {
    Connect(std::string("< type I\n> 200 ok\n") + kPasv +
            "< retr f\n> 150 here\naccept\ndata data\ndclose\n> 226 done\n< pwd\n> 257 \"/\"\n");
    testing::internal::CaptureStdout();
    auto w = Collect(FtpRetrieve(dir_ + "/missing/dir/f", "f", 'I'));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // nothing went to standard output
    // The file could not be opened, so no byte count comes before the error word. The errno
    // follows it as a word of its own.
    EXPECT_EQ(w.words, (std::vector<std::int32_t>{kWordLocalError, ENOENT}));
    EXPECT_EQ(w.status, 1);
    SiteRecord site;
    EXPECT_TRUE(FtpPwd(site)); // the child read the transfer's final reply
    Finish();
}

TEST_F(Scripted, UploadWordsAndRefusals) {
    std::string data(20000, 'u');
    std::ofstream(dir_ + "/up") << data;
    std::string got = dir_ + "/got";
    Connect(std::string("< type I\n> 200 ok\n") + kPasv + "< stor up\n> 150 send\naccept\nrecv " +
            got + "\n> 226 stored\n" + "< type I\n> 200 ok\n" + kPasv +
            "< stor up\n> 553 denied\n");
    auto w = Collect(FtpStore(dir_ + "/up", "up", 'I'));
    ASSERT_FALSE(w.words.empty());
    EXPECT_EQ(w.words.back(), kWordDone);
    // How the 20000 bytes are split into blocks is left open. Each count must be positive and at
    // most one block, and together they must give the file's size.
    long long sum = 0;
    for (std::size_t i = 0; i + 1 < w.words.size(); ++i) {
        EXPECT_GT(w.words[i], 0);
        EXPECT_LE(w.words[i], std::int32_t(kFtpTransferBlock));
        sum += w.words[i];
    }
    EXPECT_EQ(sum, 20000);
    EXPECT_EQ(Slurp(got), data);
    auto refused = Collect(FtpStore(dir_ + "/up", "up", 'I'));
    EXPECT_EQ(refused.Refusal(), "553 denied");
    // The script has no step left for this call, so a missing local file must be noticed before
    // any command goes out.
    auto missing = Collect(FtpStore(dir_ + "/nothing-here", "x", 'I'));
    EXPECT_EQ(missing.words, (std::vector<std::int32_t>{kWordNotStarted}));
    EXPECT_EQ(missing.status, 1);
    Finish();
}

// A server that closes the data connection in the middle of an upload: the
// child ends with the bad-end word after reading the final reply, so the
// next command gets its own.
TEST_F(Scripted, UploadCutByTheServerKeepsTheConnectionInStep) {
    // 16 MiB is far more than socket buffers normally hold, so the child is still sending when the
    // server closes.
    std::ofstream(dir_ + "/up", std::ios::binary) << std::string(16 * 1024 * 1024, 'u');
    Connect(std::string("< type I\n> 200 ok\n") + kPasv +
            "< stor up\n> 150 send\naccept\ndclose\n> 426 Connection closed; transfer aborted\n"
            "< pwd\n> 257 \"/own\"\n");
    auto w = Collect(FtpStore(dir_ + "/up", "up", 'I'));
    ASSERT_FALSE(w.words.empty());
    EXPECT_EQ(w.words.back(), kWordBadEnd);
    // Collect sets the status only for a child that exited, so 2 also shows that writing to the
    // closed connection did not kill it by a signal.
    EXPECT_EQ(w.status, 2);
    SiteRecord site;
    EXPECT_TRUE(FtpPwd(site));
    EXPECT_STREQ(site.directory, "/own");
    Finish();
}

TEST_F(Scripted, ClosingThePipeEndsTheChild) {
    std::string big(4 * 1024 * 1024, 'z');
    std::string file = dir_ + "/big";
    std::ofstream(file) << big;
    Connect(std::string("< type I\n> 200 ok\n") + kPasv +
            "< retr f\n> 150 here\naccept\ndatafile " + file + "\nsleep 1\n");
    int fd = FtpRetrieve(dir_ + "/f", "f", 'I');
    ASSERT_GE(fd, 0);
    std::int32_t v = 0;
    // One word is read by hand, because Collect would read to the end. With 4 MiB to fetch, the
    // child has more words to write, and its next write after the close raises SIGPIPE.
    ASSERT_EQ(read(fd, &v, sizeof v), 4);
    EXPECT_GT(v, 0);
    close(fd);
    int st = 0;
    ASSERT_EQ(waitpid(FtpLastChild(), &st, 0), FtpLastChild());
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGPIPE);
    // The server's own reply never came; the connection is dropped.
    FtpConnection* c = FtpCurrent();
    // The script is left in the middle, so Finish cannot be used. The descriptor is set to -1 so
    // that its number is not used again after the close, and server_ to 0 so that TearDown does
    // not kill or wait for the process a second time.
    close(c->socket);
    c->socket = -1;
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
    server_ = 0;
}

TEST_F(Scripted, StopReapsTheChildBeforeAbor) {
    // The data connection stays open until after the replies to "abor", so the child cannot end by
    // itself because the data ran out.
    Connect(std::string("< type I\n> 200 ok\n") + kPasv +
            "< retr f\n> 150 here\naccept\ndata x\n< abor\n> 426 Transfer aborted\n"
            "> 226 Abort successful\ndclose\n< pwd\n> 257 \"/\"\n");
    int fd = FtpRetrieve(dir_ + "/f", "f", 'I');
    ASSERT_GE(fd, 0);
    // The id is saved now because FtpStopTransfer sets FtpLastChild back to 0.
    pid_t child = FtpLastChild();
    std::int32_t v = 0;
    ASSERT_EQ(read(fd, &v, sizeof v), 4);
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(FtpStopTransfer(fd));
    EXPECT_EQ(FtpLastChild(), 0);
    // For a child still running this would return 0; -1 with ECHILD means that there is nothing
    // left to wait for.
    EXPECT_EQ(waitpid(child, nullptr, WNOHANG), -1); // already reaped
    EXPECT_EQ(errno, ECHILD);
    SiteRecord site;
    EXPECT_TRUE(FtpPwd(site));
    Finish();
}

// The handler does nothing but has to exist: by default SIGUSR1 ends the process, and an ignored
// signal would not interrupt the read.
void NoteSignal(int) {}

TEST_F(Scripted, OtherSignalsDoNotBreakAWait) {
    Connect("< cwd a\nsleep 0.6\n> 250 ok\n");
    struct sigaction sa {};
    sa.sa_handler = NoteSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, nullptr); // no SA_RESTART: the read sees EINTR
    // The signal must hit the thread that waits in FtpCwd, so its id is taken here and not inside
    // the helper. The 200 ms fall within the server's pause of 600 ms.
    pthread_t self = pthread_self();
    std::thread poke([self] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        pthread_kill(self, SIGUSR1);
    });
    EXPECT_TRUE(FtpCwd("a"));
    poke.join();
    Finish();
}

TEST_F(Scripted, LostControlConnectionIsReported) {
    Connect("< cwd a\nclose\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FtpCwd("a"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Control socket read failed\n");
    EXPECT_NE(FtpCurrent(), nullptr); // the caller decides to close it
    Finish();
}

TEST(Engine, MessagesWithoutAConnection) {
    // The directory does not exist, so no temporary file can be made in it.
    setenv("TMPDIR", "/nonexistent-pelko-dir", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadRemoteListing(kSysUnix, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error reading listing files! (nil)\n");
    // Even without a connection the call returns a pipe. The failure arrives as a word, so a
    // caller reads it in the same way as the end of a real transfer.
    int fd = FtpStore("", "x", 'I');
    ASSERT_GE(fd, 0);
    std::int32_t v = 0;
    EXPECT_EQ(read(fd, &v, sizeof v), 4);
    EXPECT_EQ(v, kWordNotStarted);
    close(fd);
    waitpid(FtpLastChild(), nullptr, 0);
}

TEST(Engine, PortsOutsideTheRangeAreRefused) {
    // 0 and 65536 lie just outside the valid ports 1 to 65535. Cut to 16 bits, 65536 would turn
    // into 0.
    EXPECT_FALSE(FtpConnect("127.0.0.1", 0, nullptr));
    EXPECT_FALSE(FtpConnect("127.0.0.1", 65536, nullptr));
    EXPECT_EQ(FtpCurrent(), nullptr);
    EXPECT_FALSE(FtpCwd("x")); // no connection
}

} // namespace
