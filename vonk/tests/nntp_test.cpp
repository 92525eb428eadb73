// The server layer against a scripted peer: reader mode, status classes,
// listings, dates, group replies and article fetching.
#include "final.h"
#include "head.h"
#include "newsfix.h"
#include "ngsrch.h"
#include "rcln.h"
#include "sw.h"
#include "term.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <fstream>
#include <pthread.h>
#include <sys/time.h>
#include <thread>

using namespace vonk;
using vonktest::NewsTest;

namespace {

TEST_F(NewsTest, DateReplies) {
    struct {
        const char* line;
        time_t want; // -1: rejected
    } cases[] = {
        {"111 20000301123000", 951913800},   {"111 20000230123000", -1}, // 30 February
        {"111 20040229000000", 1078012800},  {"111 20030229000000", -1},
        {"111 2000030112300", -1},  // 13 digits
        {"111 20001301000000", -1}, // month 13
        {"111 20000301240000", -1},          {"500 What?", -1},
        {"111 x 19991231235959", 946684799},
    };
    for (auto& c : cases)
        EXPECT_EQ(parse_date_reply(c.line), c.want) << c.line;
    // a refused date is the local clock
    reply("500 What?\r\n");
    time_t before = time(nullptr);
    EXPECT_GE(nntp_time(), before);
    EXPECT_EQ(sent(), "DATE\r\n");
}

TEST_F(NewsTest, NewgroupsTimeFormat) {
    reply("231 list follows\r\n");
    struct tm tm {};
    tm.tm_year = 105;
    tm.tm_mon = 0;
    tm.tm_mday = 2;
    tm.tm_hour = 3;
    tm.tm_min = 4;
    tm.tm_sec = 5;
    EXPECT_TRUE(nntp_newgroups(timegm(&tm)));
    EXPECT_EQ(sent(), "NEWGROUPS 050102 030405 GMT\r\n");
}

TEST_F(NewsTest, CompliantServerCommands) {
    server_state().CompliantServer = true;
    reply("111 20000301123000\r\n211 list\r\n");
    EXPECT_EQ(nntp_time(), 951913800);
    EXPECT_TRUE(nntp_listgroup());
    EXPECT_EQ(sent(), "XDATE\r\nXLISTGROUP\r\n");
    // a refused list-group command is never sent again
    server_state().CompliantServer = false;
    reply("500 What?\r\n");
    EXPECT_FALSE(nntp_listgroup());
    EXPECT_FALSE(nntp_listgroup());
    EXPECT_EQ(sent(), "LISTGROUP\r\n");
}

TEST_F(NewsTest, StatusClasses) {
    // 480 to a command read without the fatal flag fails quietly
    reply("480 Authentication required\r\n");
    nntp_command("GROUP x");
    EXPECT_EQ(nntp_check(false), '4');
    // a status line longer than the buffer does not leave a false line behind
    reply("200 " + std::string(700, 'y') + "\r\n211 next\r\n");
    EXPECT_EQ(nntp_check(false), '2');
    EXPECT_EQ(nntp_check(false), '2');
    EXPECT_STREQ(server_state().ser_line, "211 next");
    // single listings: a line, an empty list, a 5xx and another refusal
    reply("215 ok\r\ng 5 1 y\r\n.\r\n215 ok\r\n.\r\n500 What?\r\n480 Auth\r\n");
    EXPECT_EQ(nntp_list("active", "gxyz", 1), 1);
    EXPECT_STREQ(server_state().ser_line, "g 5 1 y");
    EXPECT_TRUE(nntp_gets(server_state().ser_line, sizeof server_state().ser_line));
    EXPECT_EQ(nntp_list("active", "none", 4), 0);
    EXPECT_EQ(nntp_list("active", "x", 1), -1);
    EXPECT_EQ(nntp_list("active", "y", 1), 0);
    EXPECT_EQ(sent(),
              "GROUP x\r\nlist active g\r\nlist active none\r\nlist active x\r\nlist active y\r\n");
}

TEST_F(NewsTest, FatalEndsKeepMarks) {
    active("g 10 1 y\n");
    newsrc("g: 1-2\n");
    addartnum(5, "g");
    reader_state().rc_changed = true;
    reply("480 Authentication required\r\n");
    EXPECT_EXIT(
        {
            upper.write_rc = write_rc;
            nntp_command("HEAD 1");
            nntp_check(true);
        },
        testing::ExitedWithCode(1), "480 Authentication required");
    EXPECT_EQ(file(".newsrc"), "g: 1-2,5\n");
    EXPECT_EXIT(
        {
            upper.write_rc = write_rc;
            shutdown(peer, SHUT_RDWR);
            nntp_check(false);
        },
        testing::ExitedWithCode(1), "Unexpected close of server socket");
}

// A goodbye (205) or a 400 where a reply is due is a server that dropped the
// connection: the reader reconnects (here that fails, there is no server to
// name) rather than taking the line as the command's answer.
TEST_F(NewsTest, GoodbyeWhereAReplyIsDueReconnects) {
    for (const char* line : {"205 bye\r\n", "400 idle for too long\r\n"}) {
        EXPECT_EXIT(
            {
                setenv("NNTPSERVER", (home + "/no-server-file").c_str(), 1);
                reply(line);
                nntp_command("GROUP x");
                nntp_check(false);
            },
            testing::ExitedWithCode(1), "503 Server timed out")
            << line;
    }
}

TEST_F(NewsTest, GroupReplies) {
    active("g 10 3 y\n");
    newsrc("g: 1-2\n");
    newsrc_state().ngmax[0] = 12;
    reply("211 0 0 0 g\r\n411 no such group\r\n");
    EXPECT_TRUE(nntp_group("g", 0));
    EXPECT_EQ(newsrc_state().abs1st[0], 13);
    EXPECT_FALSE(nntp_group("g", 0));
    reply("211 5 4 20 g\r\n");
    EXPECT_TRUE(nntp_group("g", 0));
    EXPECT_EQ(newsrc_state().abs1st[0], 4);
    EXPECT_EQ(newsrc_state().ngmax[0], 20);
    // a server that numbers STAT 0: the number comes from the Xref line
    reader_state().ngname = "g";
    reply("223 0 <m@x> status\r\n221 xref\r\n<m@x> host other:4 g:17\r\n.\r\n");
    EXPECT_EQ(nntp_stat_id("<m@x>"), 17);
    EXPECT_EQ(sent(), "GROUP g\r\nGROUP g\r\nGROUP g\r\nSTAT <m@x>\r\nXHDR xref <m@x>\r\n");
}

// what is left of the stream, read line by line
std::string text_of(FILE* fp) {
    std::string all;
    char b[2048];
    while (fgets(b, sizeof b, fp))
        all += b;
    return all;
}

TEST_F(NewsTest, WholeArticleLines) {
    std::string longline(600, 'L');
    reply("221 head\r\nSubject: s\r\n.\r\n222 body\r\n..x\r\n" + longline + "\r\nend\r\n.\r\n");
    FILE* fp = nntp_article(7);
    ASSERT_TRUE(fp);
    EXPECT_EQ(text_of(fp), "Subject: s\n\n.x\n" + longline + "\nend\n");
    EXPECT_EQ(sent(), "HEAD 7\r\nBODY 7\r\n");
}

TEST_F(NewsTest, BodyOnDemand) {
    reply("221 head\r\nSubject: s\r\n.\r\n222 body\r\none\r\n..two\r\nthree\r\n.\r\n");
    FILE* fp = nntp_body(3);
    ASSERT_TRUE(fp);
    EXPECT_EQ(nntp_artsize(), -1);
    char b[512];
    std::string got;
    while (nntp_readart(b, sizeof b))
        got += b;
    EXPECT_EQ(got, "Subject: s\n\none\n.two\nthree\n");
    EXPECT_EQ(nntp_artsize(), static_cast<long>(got.size()));
}

TEST_F(NewsTest, BodyOnDemandInPiecesAndReread) {
    // lines longer than the caller's buffer come in pieces; going back into
    // what has arrived and reading on to the end again gives the same text
    std::string longline(150, 'L');
    reply("221 head\r\nSubject: s\r\n.\r\n222 body\r\none\r\n..two\r\n" + longline +
          "\r\nend\r\n.\r\n");
    ASSERT_TRUE(nntp_body(3));
    char b[64];
    std::string got;
    for (int i = 0; i < 3 && nntp_readart(b, sizeof b); i++)
        got += b;
    ASSERT_EQ(got, "Subject: s\n\none\n");
    long one = nntp_tellart() - 4;
    nntp_seekart(one);
    got.clear();
    while (nntp_readart(b, sizeof b)) {
        EXPECT_LT(strlen(b), sizeof b);
        got += b;
    }
    EXPECT_EQ(got, "one\n.two\n" + longline + "\nend\n");
    nntp_seekart(0);
    got.clear();
    while (nntp_readart(b, sizeof b))
        got += b;
    EXPECT_EQ(got, "Subject: s\n\none\n.two\n" + longline + "\nend\n");
}

TEST_F(NewsTest, BodyAfterHeaderRead) {
    // the header just read is not asked for again, and the file gets it as
    // sent: encoded words and dotted lines as on the server
    active_state().lastart = 100;
    header_state().parsed_art = 0;
    // a second HEAD would wait for more replies: end that wait
    timeval limit{2, 0};
    setsockopt(fileno(server_state().ser_wr_fp), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    reply("221 4 <a@b> head\r\nSubject: =?iso-8859-1?q?Gr=FC?=\r\n..dot: x\r\n.\r\n"
          "222 4 body\r\ntext\r\n.\r\n");
    ASSERT_TRUE(parseheader(4));
    FILE* fp = nntp_article(4);
    ASSERT_TRUE(fp);
    EXPECT_EQ(text_of(fp), "Subject: =?iso-8859-1?q?Gr=FC?=\n.dot: x\n\ntext\n");
    EXPECT_EQ(sent(), "HEAD 4\r\nBODY 4\r\n");
    // another article's body still fetches its own header
    reply("221 head\r\nSubject: s\r\n.\r\n222 body\r\n.\r\n");
    ASSERT_TRUE(nntp_article(5));
    EXPECT_EQ(sent(), "HEAD 5\r\nBODY 5\r\n");
}

TEST_F(NewsTest, MissingArticleKeepsRepliesInStep) {
    // the BODY goes out with the HEAD; when the HEAD fails its reply is read
    // away (text and all, should a server send one), the HEAD's status is
    // the one left to report, and the next article is read in step
    reply("423 no such article\r\n423 no such article number\r\n");
    EXPECT_EQ(nntp_body(8), nullptr);
    EXPECT_EQ(sent(), "HEAD 8\r\nBODY 8\r\n");
    EXPECT_STREQ(server_state().ser_line, "423 no such article");
    reply("430 gone\r\n222 body\r\nstray\r\n.\r\n"
          "221 head\r\nSubject: s\r\n.\r\n222 body\r\nok\r\n.\r\n");
    EXPECT_EQ(nntp_article(9), nullptr);
    FILE* fp = nntp_article(10);
    ASSERT_TRUE(fp);
    EXPECT_EQ(text_of(fp), "Subject: s\n\nok\n");
    EXPECT_EQ(sent(), "HEAD 9\r\nBODY 9\r\nHEAD 10\r\nBODY 10\r\n");
}

// ZARN_WAIT_SCALE, the factor of every wait limit (1 when unset)
double wait_scale() {
    static double scale = [] {
        const char* s = getenv("ZARN_WAIT_SCALE");
        return s && atof(s) > 0 ? atof(s) : 1.0;
    }();
    return scale;
}

TEST_F(NewsTest, LineEndsAtEveryReadBoundary) {
    // lengths whose CR LF falls on either side of a full read buffer; a
    // wrongly joined line would swallow the "." and the wait would end at
    // the receive limit instead
    timeval limit{static_cast<time_t>(10 * wait_scale()), 0};
    setsockopt(fileno(server_state().ser_wr_fp), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    active_state().lastart = 100;
    for (size_t len : {509, 510, 511, 1021, 1022, 1023}) {
        SCOPED_TRACE(len);
        std::string lng(len, 'L');
        // an overview list
        reply("224 overview\r\n" + lng + "\r\n2\tshort\r\n.\r\n211 next\r\n");
        nntp_command("XOVER 1-2");
        ASSERT_EQ(nntp_check(false), '2');
        std::string line;
        ASSERT_TRUE(nntp_data_line(line));
        EXPECT_EQ(line, lng);
        ASSERT_TRUE(nntp_data_line(line));
        EXPECT_EQ(line, "2\tshort");
        EXPECT_FALSE(nntp_data_line(line));
        EXPECT_EQ(nntp_check(false), '2');
        EXPECT_STREQ(server_state().ser_line, "211 next");
        // a header, the line's text as a header field
        std::string field = "X-L: " + lng.substr(5);
        header_state().parsed_art = 0;
        reply("221 head\r\n" + field + "\r\nSubject: s\r\n.\r\n");
        ASSERT_TRUE(parseheader(4));
        EXPECT_EQ(header_state().raw_header, field + "\nSubject: s\n\n");
        // a body read as the pager reads it, and read whole
        for (bool pager : {true, false}) {
            header_state().parsed_art = 0;
            reply("221 head\r\nSubject: s\r\n.\r\n222 body\r\n" + lng + "\r\nend\r\n.\r\n");
            FILE* fp = pager ? nntp_body(5) : nntp_article(5);
            ASSERT_TRUE(fp);
            std::string got;
            char b[1024];
            while (nntp_readart(b, sizeof b))
                got += b;
            EXPECT_EQ(got, "Subject: s\n\n" + lng + "\nend\n");
        }
        sent();
    }
}

TEST_F(NewsTest, StrayDotCostsOneArticle) {
    // a "." inside a header ends it early; what the server sends after it
    // is read away and the article after is read in step
    active_state().lastart = 100;
    header_state().parsed_art = 0;
    reply("221 head\r\nSubject: s\r\n.\r\nX-After: dot\r\nFrom: f\r\n.\r\n"
          "222 body\r\nbody one\r\n.\r\n");
    FILE* fp = nntp_article(6);
    ASSERT_TRUE(fp);
    EXPECT_EQ(text_of(fp), "Subject: s\n\nbody one\n");
    // and one inside a body, the command after it still answered
    reply("221 head\r\nSubject: t\r\n.\r\n222 body\r\nbefore\r\n.\r\nafter\r\n.\r\n"
          "221 head\r\nSubject: u\r\n.\r\n222 body\r\nnext\r\n.\r\n");
    ASSERT_TRUE(nntp_article(7));
    fp = nntp_article(8);
    ASSERT_TRUE(fp);
    EXPECT_EQ(text_of(fp), "Subject: u\n\nnext\n");
    EXPECT_EQ(sent(), "HEAD 6\r\nBODY 6\r\nHEAD 7\r\nBODY 7\r\nHEAD 8\r\nBODY 8\r\n");
}

// until thread tid sleeps (blocked in a read), at most five seconds
bool sleeping(pid_t tid) {
    std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
    for (int i = 0; i < 5000; i++) {
        std::ifstream in(path);
        std::string line;
        std::getline(in, line);
        size_t close = line.rfind(')');
        if (close != std::string::npos && line.compare(close + 2, 1, "S") == 0) return true;
        usleep(1000);
    }
    return false;
}

std::atomic<int> winches{0};

TEST_F(NewsTest, InterruptedReceiveReadsOn) {
    // a caught signal (a window change) ends the receive, not the line
    struct sigaction sa {
    }, old{};
    sa.sa_handler = [](int) { winches++; };
    sigaction(SIGWINCH, &sa, &old);
    pid_t tid = gettid();
    pthread_t reader = pthread_self();
    reply("200 par");
    std::thread server([&] {
        if (!sleeping(tid)) return;
        pthread_kill(reader, SIGWINCH);
        while (winches == 0)
            usleep(1000);
        if (sleeping(tid)) reply("tial\r\n");
    });
    EXPECT_EQ(nntp_check(false), '2');
    server.join();
    sigaction(SIGWINCH, &old, nullptr);
    EXPECT_STREQ(server_state().ser_line, "200 partial");
    EXPECT_EQ(winches, 1);
}

TEST_F(NewsTest, EndingSignalsEndAWaitOnTheServer) {
    // a body that never ends: SIGTERM, SIGHUP and a second interrupt each
    // end the reader with status 1, the marks read so far on disk
    active("g 10 1 y\n");
    struct {
        int sig;
        int times;
    } cases[] = {{SIGTERM, 1}, {SIGHUP, 1}, {SIGINT, 2}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.sig);
        rc_reset();
        newsrc("g: 1-2\n");
        addartnum(5, "g");
        reader_state().rc_changed = true;
        reply("221 head\r\nSubject: s\r\n.\r\n222 body\r\npartial\r\n");
        EXPECT_EXIT(
            {
                // a reader that stays in its wait dies of the alarm instead
                alarm(static_cast<unsigned>(20 * wait_scale()));
                final_init();
                upper.write_rc = write_rc;
                pid_t tid = gettid();
                std::thread sender([&] {
                    // the signals go to the process, as a kill from outside
                    // does, and so to the reader's thread
                    sigset_t all;
                    sigfillset(&all);
                    pthread_sigmask(SIG_BLOCK, &all, nullptr);
                    for (int i = 0; i < c.times; i++) {
                        // the second only once the first is taken: two
                        // pending at once would count as one
                        while (i && !int_count)
                            usleep(1000);
                        if (sleeping(tid)) kill(getpid(), c.sig);
                    }
                });
                sender.detach();
                nntp_article(5);
                _exit(0);
            },
            testing::ExitedWithCode(1), "");
        EXPECT_EQ(file(".newsrc"), "g: 1-2,5\n");
        sent();
    }
}

TEST_F(NewsTest, RawTransfer) {
    reply("282 10 bytes follow\r\n0123456789.\r\n\r\n221 next\r\n");
    nntp_command("XTHREAD THREAD");
    EXPECT_EQ(nntp_readcheck(), 10);
    char b[16] = {};
    EXPECT_EQ(nntp_read(b, 4), 4);
    EXPECT_EQ(nntp_read(b + 4, 100), 6);
    EXPECT_STREQ(b, "0123456789");
    EXPECT_EQ(nntp_read(b, 4), 0); // over, the terminator taken
    EXPECT_EQ(nntp_check(false), '2');
    EXPECT_STREQ(server_state().ser_line, "221 next");
}

TEST(VonkNames, EditDistance) {
    struct {
        const char *a, *b;
        int d;
    } cases[] = {
        {"comp.lang.c", "comp.lnag.c", 1}, // one exchange
        {"comp.lang.c", "comp.lang.cc", 1},
        {"comp.lang.c", "comp.lang.c", 0},
        {"", "abc", 3},
        {"abc", "", 3},
        {"abcdef", "badcfe", 3},
        {"kitten", "sitting", 3},
    };
    for (auto& c : cases)
        EXPECT_EQ(
            edit_distn(c.a, static_cast<int>(strlen(c.a)), c.b, static_cast<int>(strlen(c.b))), c.d)
            << c.a << " / " << c.b;
    // far apart: computing stops early with a value over the limit
    EXPECT_GT(edit_distn("aaaaaaaaaaaaaaaaaaaa", 20, "bbbbbbbbbbbbbbbbbbbb", 20), 7);
}

TEST_F(NewsTest, NearMisses) {
    std::string act;
    for (int i = 0; i < 10; i++)
        act += "comp.lang.c" + std::to_string(i) + " 3 1 y\n";
    act += "alt.something.else 3 1 y\nbad/name.x 3 1 y\n";
    active(act);
    switches().fuzzyGet = true;
    // ten equally close: nine offered; the answer picks the fourth
    testing::internal::CaptureStdout();
    reader_state().ngname = "comp.lang.c";
    pushchar('4');
    bool chosen = find_close_match(command_line());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(chosen);
    EXPECT_NE(out.find("  9.  "), std::string::npos);
    EXPECT_EQ(out.find("  10.  "), std::string::npos);
    EXPECT_EQ(reader_state().ngname.rfind("comp.lang.c", 0), 0u);
    // one close name is taken at once; a name too far off finds nothing
    reader_state().ngname = "alt.somethin.else";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(find_close_match(command_line()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(I assume you meant alt.something.else)\n");
    reader_state().ngname = "zzzzzzzzzzzzzzz";
    EXPECT_FALSE(find_close_match(command_line()));
    reader_state().ngname = "bad.name.x";
    testing::internal::CaptureStdout();
    bool took = find_close_match(command_line());
    std::string o2 = testing::internal::GetCapturedStdout();
    EXPECT_EQ(o2.find("bad/name"), std::string::npos);
    (void)took;
}

} // namespace
