// The filter co-process against a python double of its pipe protocol:
// message layout, handshake and version, judging with scores, commands,
// oversized and broken answers, a lost pipe and a missing program.
#include "filter.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace vonk;

namespace {

// Tests share one co-process state, so TearDown quits the filter even when a test has already done
// so. SetUp points NCLIP at the double again each time, which lets a test replace the variable
// without affecting the next one.
class FilterTest : public ::testing::Test {
  protected:
    zarntest::ScratchDir dir{"vonk-filter"};
    std::string log;
    void SetUp() override {
        setenv("NCLIP", NCLIP_DOUBLE, 1);
        log = dir.path() + "/log";
        setenv("NCLIP_LOG", log.c_str(), 1);
    }
    void TearDown() override {
        filter_quit();
        unsetenv("NCLIP_MODE");
    }
    // The mode goes into the environment before filter_init, because a child process inherits its
    // variables when it starts. Stderr is captured around the start alone, so start-up messages
    // are kept apart from those of later calls.
    int start(const char* mode, std::string* err = nullptr) {
        setenv("NCLIP_MODE", mode, 1);
        testing::internal::CaptureStderr();
        int rc = filter_init(dir.path().c_str());
        std::string e = testing::internal::GetCapturedStderr();
        if (err) *err = e;
        return rc;
    }
    std::string logged() {
        std::ifstream f(log);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

} // namespace

TEST(FilterMessage, Layout) {
    std::string m = filter_message("CA", {"a.b", "17", "F", "/tmp/x"});
    EXPECT_EQ(m.substr(0, 14), std::string("CA      \0 016\0", 14));
    // The literal is split after "a.b\0", since "\017" written in one piece would be read as a
    // single octal character. The four arguments with their NULs take 4 + 3 + 2 + 7 = 16 bytes,
    // the "016" in the 14-byte head.
    EXPECT_EQ(m.substr(14), std::string("a.b\0"
                                        "17\0F\0/tmp/x\0",
                                        16));
    EXPECT_EQ(filter_message("CQ", {}), std::string("CQ      \0 000\0", 14));

    std::vector<std::string> args;
    // The length is given explicitly because the body holds NULs: 5 bytes for "V100" and 2 for
    // "x". Below, the same text without a final NUL is refused as a body.
    EXPECT_TRUE(split_answer_body(std::string("V100\0x\0", 7), &args));
    EXPECT_EQ(args, (std::vector<std::string>{"V100", "x"}));
    EXPECT_FALSE(split_answer_body("V100", &args));
}

TEST_F(FilterTest, JudgesAndTakesCommands) {
    ASSERT_EQ(start("ok"), 0);
    EXPECT_TRUE(filter_state().clip_running);
    // The result is 0 for a rejected article and 1 for an accepted one. The score is kept under
    // the article number, so 18 still reads 0 until it has been judged itself.
    EXPECT_EQ(filter_art("/tmp/nruv.17", nullptr, "a.b", 17), 0);
    EXPECT_EQ(filter_score_art(17), -5);
    EXPECT_EQ(filter_score_art(18), 0);
    EXPECT_EQ(filter_art("/tmp/nruv.18", nullptr, "a.b", 18), 1);
    EXPECT_EQ(filter_score_art(18), 7);
    EXPECT_TRUE(filter_command("good"));
    EXPECT_FALSE(filter_command("bad"));
    testing::internal::CaptureStderr();
    filter_quit();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // 'O': no SIGTERM, no message
    EXPECT_FALSE(filter_state().clip_running);
    // The log is read after the quit, so it covers the whole exchange, from the version handshake
    // to the final CQ.
    EXPECT_EQ(logged(), "CV V100\nCA a.b 17 F /tmp/nruv.17\nCA a.b 18 F /tmp/nruv.18\nCP good\n"
                        "CP bad\nCQ\n");
    // Without a filter everything is accepted and commands fail.
    EXPECT_EQ(filter_art("/x", nullptr, "a.b", 3), 1);
    EXPECT_FALSE(filter_command("good"));
}

TEST_F(FilterTest, StartFailures) {
    std::string err;
    EXPECT_EQ(start("oldversion", &err), -1);
    EXPECT_EQ(err, "BUG: Version response failure\n");
    EXPECT_FALSE(filter_state().clip_running);

    setenv("NCLIP", (dir.path() + "/no-such-filter").c_str(), 1);
    EXPECT_EQ(start("ok", &err), -1);
    EXPECT_EQ(err, "BUG: initial response failure -- no response\n");
}

TEST_F(FilterTest, BadAnswersAndALostFilter) {
    ASSERT_EQ(start("len300"), 0);
    EXPECT_EQ(filter_art("/x", nullptr, "a.b", 2), 1); // discarded: accepted, score 0
    EXPECT_EQ(filter_score_art(2), 0);
    EXPECT_TRUE(filter_state().clip_running);
    filter_quit();

    ASSERT_EQ(start("nonul"), 0);
    EXPECT_EQ(filter_art("/x", nullptr, "a.b", 3), 1); // an 'R' without its NUL is no answer
    filter_quit();

    // This double survives the handshake, and its loss is noticed during the first judgement. The
    // article is accepted and clip_running is cleared, so the next start needs no filter_quit
    // before it.
    ASSERT_EQ(start("die"), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(filter_art("/x", nullptr, "a.b", 3), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("News Filter Process Aborted."), std::string::npos) << err;
    EXPECT_FALSE(filter_state().clip_running);

    ASSERT_EQ(start("quitfail"), 0);
    testing::internal::CaptureStderr();
    filter_quit();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "BUG: Quit failure\n");
}
