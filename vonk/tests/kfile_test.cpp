// KILL files on disk: line kinds, appending after a line without newline,
// the rewrite (THRU first, '*' lines last, thread actions, the empty file
// removed) and the editor run with a quoted path.
#include "common.h"
#include "kfile.h"
#include "newsfix.h"
#include "util.h"

#include <sys/stat.h>

using namespace vonk;
using vonktest::NewsTest;

namespace {

// Checks KILL file handling at two levels: the parsing of single lines, and operations on real
// files under a private home. The fixture sets the group directory to a/b, so the local file is
// a/b/KILL below that home. In the file tests, put writes the starting text, the code under test
// opens, rewrites, appends to or edits it, and get reads back what is on disk. The open stream and
// the change count are global state that outlives a test, so both are reset around it.
class KfileTest : public NewsTest {
  protected:
    std::string local;
    void SetUp() override {
        // This has to come first: it fills in home and replaces the switches and reader state
        // wholesale, so values set earlier would be lost.
        NewsTest::SetUp();
        switches().cwd = home;
        reader_state().ngdir = "a/b";
        local = home + "/a/b/KILL";
        switches().verbose = true;
        switches().novice_delays = false;
        threading_state().localkf_changes = 0;
        // A hook left by another test would otherwise supply its own thread lines to a rewrite
        // here.
        kill_file_state().kfile_thread_actions = nullptr;
        if (kill_file_state().localkfp) fclose(kill_file_state().localkfp);
        kill_file_state().localkfp = nullptr;
    }
    void TearDown() override {
        // The base TearDown closes just the server's streams, so this one is closed here.
        if (kill_file_state().localkfp) fclose(kill_file_state().localkfp);
        kill_file_state().localkfp = nullptr;
        NewsTest::TearDown();
    }
    // The path needs a slash, as everything before the last one is made as a directory. The
    // temporary stream closes at the end of its statement, so the text is on disk before the
    // caller goes on.
    void put(const std::string& path, const std::string& text) {
        std::string dir = path.substr(0, path.rfind('/'));
        makedir(dir.c_str(), 0);
        std::ofstream(path) << text;
    }
    // An empty file and a missing one stay distinct: copying nothing sets the fail bit on s, not
    // on f, so an empty file gives "" and a failed open gives "<missing>".
    std::string get(const std::string& path) {
        std::ifstream f(path);
        std::ostringstream s;
        s << f.rdbuf();
        return f ? s.str() : "<missing>";
    }
};

} // namespace

TEST(KillLines, Kinds) {
    // A thread line without an action is read as "T,", so msgid alone still has a defined meaning.
    struct {
        const char* line;
        KillKind kind;
        const char* msgid;
        const char* action;
    } cases[] = {
        {"THRU 42", KillKind::Thru, "", ""},
        {"/foo/:j", KillKind::Search, "", ""},
        {"?foo?h:j", KillKind::Search, "", ""},
        {"&-p", KillKind::Switch, "", ""},
        {"<a@b> T+", KillKind::Thread, "<a@b>", "T+"},
        {"<a@b>", KillKind::Thread, "<a@b>", "T,"},
        {"*j", KillKind::StarJ, "", ""},
        {"*X", KillKind::StarX, "", ""},
        {"*q", KillKind::Star, "", ""},
        {"X/foo/:j", KillKind::Exit, "", ""},
        {"# a comment", KillKind::Comment, "", ""},
    };
    for (auto& c : cases) {
        KillLine k = parse_kill_line(c.line);
        EXPECT_EQ(k.kind, c.kind) << c.line;
        EXPECT_EQ(k.msgid, c.msgid) << c.line;
        EXPECT_EQ(k.action, c.action) << c.line;
    }
    EXPECT_EQ(parse_kill_line("THRU 42").thru, 42);
    EXPECT_EQ(parse_kill_line("X/foo/:j").rest, "/foo/:j");
    // The leading T is optional, as "." and "J" show. An unknown letter or a bare T gives no
    // flags.
    struct {
        const char* action;
        unsigned short flags;
    } acts[] = {{"T+", auto_select_thread},
                {".", auto_select_subthread},
                {"Tj", auto_kill_thread},
                {"J", auto_kill_thread},
                {"T,", auto_kill_subthread},
                {"Tq", 0},
                {"T", 0}};
    for (auto& a : acts)
        EXPECT_EQ(thread_action_flags(a.action), a.flags) << a.action;
}

TEST_F(KfileTest, RewriteOrderAndThreadActions) {
    put(local, "THRU 10\n*j\n/spam/:j\n<old@x> TJ\n&-p\nT junk\n*X\n");
    ASSERT_TRUE(open_kfile(true));
    threading_state().localkf_changes = 1;
    // The flags 0 of <c@x> produce no line, and <d@x>, with both a kill and a select flag, is
    // written as the kill "T,".
    kill_file_state().kfile_thread_actions = [] {
        return std::vector<ThreadAction>{{"<a@x>", auto_kill_thread},
                                         {"<b@x>", auto_select_subthread},
                                         {"<c@x>", 0},
                                         {"<d@x>", auto_kill_subthread | auto_select_thread}};
    };
    rewrite_kfile(77);
    // The old thread line and "T junk" are gone, since thread lines come from the hook. The other
    // lines keep their relative order within their group.
    EXPECT_EQ(get(local), "THRU 77\n/spam/:j\n&-p\n*j\n*X\n<a@x> TJ\n<b@x> T.\n<d@x> T,\n");
    EXPECT_TRUE(kill_file_state().localkfp); // reopened
    EXPECT_EQ(threading_state().localkf_changes, 0);
}

TEST_F(KfileTest, OnlyThruMeansEmpty) {
    put(local, "THRU 10\n");
    ASSERT_TRUE(open_kfile(true));
    threading_state().localkf_changes = 1;
    rewrite_kfile(20);
    // With nothing but a THRU line to keep, the file is removed and the stream stays null.
    EXPECT_EQ(get(local), "<missing>");
    EXPECT_FALSE(kill_file_state().localkfp);

    // Without a file yet, the new THRU line is written.
    threading_state().localkf_changes = 1;
    rewrite_kfile(30);
    EXPECT_EQ(get(local), "THRU 30\n");

    // An existing empty file is removed when opened.
    put(home + "/KILL", "");
    EXPECT_FALSE(open_kfile(false));
    struct stat st;
    EXPECT_NE(stat((home + "/KILL").c_str(), &st), 0);
}

TEST_F(KfileTest, AppendAddsMissingNewline) {
    put(local, "THRU 5\n/x/:j");
    testing::internal::CaptureStdout();
    kf_append("/y/:j");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "\nDepositing command in " + local + "...done\n");
    // Without the added newline the two commands would run together as "/x/:j/y/:j".
    EXPECT_EQ(get(local), "THRU 5\n/x/:j\n/y/:j\n");
    EXPECT_TRUE(kill_file_state().has_normal_kills);

    // A new group's directory is made; the terse message.
    reader_state().ngdir = "c/d";
    switches().verbose = false;
    testing::internal::CaptureStdout();
    kf_append("/z/:m");
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "\n--> " + home + "/c/d/KILL...done\n");
    EXPECT_EQ(get(home + "/c/d/KILL"), "/z/:m\n");
}

TEST_F(KfileTest, EditorGetsTheQuotedPath) {
    // A group directory with a quote and a space, and an editor that
    // records its argument and adds a '*' line.
    reader_state().ngdir = "it's a/b";
    std::string path = home + "/it's a/b/KILL";
    std::string stub = home + "/ed.sh";
    // The stub writes its first argument to ed.args and then appends through that same argument,
    // so a badly split path would show up in both files.
    put(stub, "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"" + home + "/ed.args\"\necho '*j' >> \"$1\"\n");
    // put creates a plain file, which the shell could not run without the execute bits.
    chmod(stub.c_str(), 0755);
    setenv("VISUAL", stub.c_str(), 1);
    testing::internal::CaptureStdout();
    int status = edit_kfile(true);
    std::string out = testing::internal::GetCapturedStdout();
    unsetenv("VISUAL");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(get(home + "/ed.args"), path + "\n");
    EXPECT_EQ(get(path), "*j\n");
    EXPECT_TRUE(kill_file_state().has_normal_kills);
    EXPECT_NE(out.find("\nEditing local KILL file:\n" + stub + " '"), std::string::npos) << out;
}
