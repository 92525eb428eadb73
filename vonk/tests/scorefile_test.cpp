// Score files: rule lines and their errors, commands, the reading order,
// matching (case, from: with '*', patterns), summing, a file that
// includes itself and includes that are no score files.
#include "final.h"
#include "head.h"
#include "scorefile.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace vonk;

namespace {

// The score state belongs to the whole process and outlives a test, so each test begins by
// emptying it. Bare file names then resolve in the test's own scratch directory.
class ScoreFiles : public ::testing::Test {
  protected:
    zarntest::ScratchDir dir{"vonk-scorefile"};
    void SetUp() override {
        sf_file_clear();
        score_file_state() = ScoreFileState{};
        score_file_state().sf_score_dir = dir.path();
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a score file is read. An existing file of that name is overwritten.
    void put(const std::string& name, const std::string& text) {
        std::ofstream(dir.path() + "/" + name) << text;
    }
    // Runs one line for real (the false turns check-only off), hands its verdict back through ok
    // and returns what it printed. Messages from files that the line includes are captured too.
    std::string out_of(const char* line, bool* ok) {
        testing::internal::CaptureStdout();
        *ok = sf_do_line(line, false);
        return testing::internal::GetCapturedStdout();
    }
};

// Scores an article given as a map from header number to text. A header not in the map reads as an
// empty string, and known may be left null.
int score(const std::map<int, std::string>& h, bool* known = nullptr) {
    return sf_score([&](int k) { return h.count(k) ? h.at(k) : std::string(); }, known);
}

} // namespace

TEST_F(ScoreFiles, LinesAndErrors) {
    struct {
        const char* line;
        bool ok;
        const char* out;
    } cases[] = {
        {"10 subject: Linux", true, ""},
        {"00 subject: zero", true, ""},
        {"-5 pattern subject: ^re: .*win", true, ""},
        {"  # indented comment", true, ""},
        {"subject: x", false, "Unknown command: |subject: x|\n"},
        {"x1 subject: x", false, "Unknown command: |x1 subject: x|\n"},
        {"+ subject: x", false, "\nBad scorefile line:\n|+ subject: x|\n"},
        {"5 fancy subject: x", false,
         "Scorefile freeform: unknown key: |fancy|\nScorefile entry error error (freeform "
         "parse).  Line was:\n|5 fancy subject: x|\n"},
        {"5 nosuch: x", false, "Unknown score header type.  Line follows:\n|5 nosuch: x|\n"},
        {"5 subject:", false, "Empty score pattern.  Line follows:\n|5 subject:|\n"},
        {"killthreshold", false, "\nBad killthreshold: killthreshold"},
        {"newauthor = x", false, "\nBad newauthor: newauthor = x"},
        {"savescores", false, "Bad savescores command: |savescores|\n"},
        {"include", false, "Bad include command (missing filename)\n"},
        {"header x-foo", false, "\nBad header command (missing :)\nheader x-foo\n"},
        {"file x", false, "Bad file command (missing parameters)\n"},
        {"newsclip maybe", false, "Bad newsclip command: |newsclip maybe|\n"},
        {"newsclip", false, "Bad newsclip command (missing on/off)\n"},
    };
    // The lines run one after another on the same state, so the rules accepted early on are still
    // held when the check-only line is tried below.
    for (auto& c : cases) {
        bool ok;
        std::string out = out_of(c.line, &ok);
        EXPECT_EQ(out, c.out) << c.line;
        EXPECT_EQ(ok, c.ok) << c.line;
    }
    // The check-only mode adds nothing.
    size_t n = score_file_state().sf_entries.size();
    EXPECT_TRUE(sf_do_line("3 from: x", true));
    EXPECT_EQ(score_file_state().sf_entries.size(), n);
}

TEST_F(ScoreFiles, ReadingOrderAndSums) {
    // The names go from general to specific, one for each dotted prefix of the group, with global
    // always first. Later files can therefore override earlier ones.
    EXPECT_EQ(sf_file_names("comp.lang.c"),
              (std::vector<std::string>{"global", "comp", "comp.lang", "comp.lang.c"}));
    EXPECT_EQ(sf_file_names("junk"), (std::vector<std::string>{"global", "junk"}));
    put("global", "killthreshold -10\n10 subject: Linux\n3 from: ann*example.org\n");
    // The header line has to come before the x-mood rule, which uses the name it introduces. No
    // comp.lang file is written, and the reading still goes on to comp.lang.c.
    put("comp", "killthreshold = -20\nnewauthor 2\nheader X-Mood:\n1 x-mood: happy\n");
    put("comp.lang.c", "include self\n-4 pattern subject: w[io]n\nfile q quick\n");
    put("self", "include self\n1 subject: linux\n"); // includes itself: read once
    sf_init("comp.lang.c");
    EXPECT_TRUE(score_file_state().kill_thresh_active);
    // global sets -10 and comp, read after it, sets -20. The value is accepted with or without an
    // equals sign.
    EXPECT_EQ(score_file_state().kill_thresh, -20); // the later one
    // The table is indexed by the abbreviation's character, and the cast keeps the index from
    // being negative where char is signed.
    EXPECT_EQ(score_file_state().sf_abbr[static_cast<unsigned char>('q')], "quick");
    int subj = SUBJ_LINE;
    bool known;
    // 10 from global's Linux rule in another case, 1 from self, -4 because w[io]n is found inside
    // wine, and 3 from the author rule make 10. The author is known, so newauthor's 2 is not
    // added.
    EXPECT_EQ(
        score({{subj, "about linux and wine"}, {FROM_LINE, "ann lee <ann@example.org>"}}, &known),
        10 + 1 - 4 + 3);
    EXPECT_TRUE(known);
    // The domain before the name does not match; newauthor applies.
    EXPECT_EQ(score({{FROM_LINE, "example.org!ann"}, {40, "very happy"}}, &known), 1 + 2);
    EXPECT_FALSE(known);

    // Excluding a file drops its rules.
    testing::internal::CaptureStdout();
    sf_exclude_file(dir.path() + "/self");
    sf_exclude_file(dir.path() + "/none");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Exclude: file |" + dir.path() + "/none| was not included\n");
    // Only global's 10 is left for the subject, as the 1 from self has gone. The article has no
    // author, so newauthor adds 2.
    EXPECT_EQ(score({{subj, "linux"}}), 10 + 2);
}

// An include can name anything: what is not a regular file is refused, a
// big file is read only in part, a file including itself is read once, and
// each says so.
TEST_F(ScoreFiles, IncludesAreBounded) {
    std::string fifo = dir.path() + "/fifo";
    // Opening a pipe that has no writer for plain reading would block, so a reader that did not
    // refuse it would hang the test here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string big = dir.path() + "/big";
    put("big", "");
    // truncate needs an existing file, hence the empty put before it. It extends the file to 50
    // MB, far over the 1024 KB limit, without writing any data.
    ASSERT_EQ(truncate(big.c_str(), 50L << 20), 0);
    put("self", "include self\n1 subject: x\n");
    struct {
        std::string target;
        std::string message;
    } cases[] = {
        {"/dev/zero", "Score file /dev/zero is not a regular file: not read.\n"},
        {fifo, "Score file " + fifo + " is not a regular file: not read.\n"},
        {"big", "Score file " + big + " is longer than 1024 KB: the rest is not read.\n"},
        {"self", "Score file " + dir.path() + "/self includes itself: not read again.\n"},
    };
    // The first two targets are absolute paths and are used as they stand. The bare names are
    // looked up in the score directory, which is why their messages show the full path.
    for (const auto& c : cases) {
        bool ok;
        std::string out = out_of(("include " + c.target).c_str(), &ok);
        EXPECT_EQ(out, c.message) << c.target;
    }
    // an ending signal that comes while a file is read ends the reader
    sf_file_clear();
    // The block runs in a child process, so the handlers and the signal do not touch the test
    // program. Only a normal exit with status 1 passes: being killed by SIGTERM fails, and so does
    // running past the end of the block.
    EXPECT_EXIT(
        {
            final_init();
            raise(SIGTERM);
            sf_do_file(big);
        },
        testing::ExitedWithCode(1), "");
}
