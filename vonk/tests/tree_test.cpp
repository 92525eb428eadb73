// The reply tree's shapes, brackets, labels and windows over hand-made
// threads.
#include "bits.h"
#include "charsubst.h"
#include "rtselpage.h"
#include "rttree.h"
#include "sw.h"
#include "term.h"
#include "threadfix.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>
#include <vector>

using namespace vonk;
using vonktest::ThreadTest;

namespace {

class TreeTest : public ThreadTest {
  protected:
    void SetUp() override {
        ThreadTest::SetUp();
        thread_state().curr_artp = thread_state().recent_artp = 0;
        switches().max_tree_lines = 6;
        cache_state().cached_all_in_range = true;
    }
    std::vector<std::string> texts(const std::vector<tree_line>& lines) {
        std::vector<std::string> v;
        for (const tree_line& t : lines)
            v.push_back(t.text);
        return v;
    }
    // articles 1..n cached and counted, as after the overview was read
    void cached(art_num n) {
        for (art_num i = 1; i <= n; i++)
            rec_of(N(i))->flags |= af_cached;
        cache_state().first_cached = 1;
        cache_state().last_cached = active_state().lastart = n;
        cache_state().cached_all_in_range = true;
    }
};

TEST_F(TreeTest, Shapes) {
    // 1 with the replies 2 and 4; 3 answers 2; 5 is a thread of its own
    add(1, "<1@x>", "topic", "", 100);
    add(2, "<2@x>", "Re: topic", "<1@x>", 110);
    add(3, "<3@x>", "Re: topic", "<1@x> <2@x>", 120);
    add(4, "<4@x>", "Re: topic", "<1@x>", 130);
    add(5, "<5@x>", "alone", "", 140);
    cached(5);
    thread_state().curr_artp = N(1);
    init_tree();
    EXPECT_EQ(texts(draw_thread(N(1))), (std::vector<std::string>{" [1]+-[1]--[1]", "    \\-[1]"}));
    thread_state().curr_artp = N(5);
    init_tree();
    EXPECT_EQ(texts(draw_thread(N(5))), (std::vector<std::string>{" [1]"}));
    // read articles in parentheses; unread unselected ones in angle brackets
    // while only selected articles are read
    oneless_artnum(2);
    reader_state().selected_only = true;
    rec_of(N(3))->flags |= af_sel;
    thread_state().curr_artp = N(3);
    thread_state().recent_artp = N(2);
    init_tree();
    auto lines = draw_thread(N(1));
    EXPECT_EQ(texts(lines), (std::vector<std::string>{" <1>+-(1)--[1]", "    \\-<1>"}));
    // the current article's label and the letter of the one read before
    EXPECT_EQ(lines[0].text.substr(static_cast<size_t>(lines[0].cur_from), 3), "[1]");
    EXPECT_EQ(lines[0].text[static_cast<size_t>(lines[0].recent_at)], '1');
    EXPECT_EQ(lines[0].recent_at, 7);
}

TEST_F(TreeTest, DepthAndLineWindows) {
    // a chain of nine levels: the current article at the deepest shows 3 to 8
    add(1, "<c1@x>", "deep", "", 100);
    std::string refs = "<c1@x>";
    for (int i = 2; i <= 9; i++) {
        std::string id = "<c" + std::to_string(i) + "@x>";
        add(i, id.c_str(), "Re: deep", refs.c_str(), 100 + i);
        refs += " " + id;
    }
    cached(9);
    thread_state().curr_artp = N(9);
    init_tree();
    ASSERT_EQ(tree_state().tree_lines.size(), 1u);
    // level 2 gives only its connector, then six whole levels
    EXPECT_EQ(tree_state().tree_lines[0].text, "--[1]--[1]--[1]--[1]--[1]--[1]");
    EXPECT_EQ(tree_state().tree_lines[0].cur_from, 27);
}

TEST_F(TreeTest, LineWindowFollowsTheArticle) {
    open_group(21, "");
    add(1, "<r@x>", "wide", "", 100);
    for (int i = 2; i <= 21; i++) {
        std::string id = "<w" + std::to_string(i) + "@x>";
        add(i, id.c_str(), "Re: wide", "<r@x>", 100 + i);
    }
    cached(21);
    // 20 lines, 6 shown: centred on the current article
    thread_state().curr_artp = N(11);
    init_tree();
    ASSERT_EQ(tree_state().tree_lines.size(), 6u);
    EXPECT_GE(tree_state().tree_lines[2].cur_from, 0);
    // near the end: the last six lines
    thread_state().curr_artp = N(20);
    init_tree();
    ASSERT_EQ(tree_state().tree_lines.size(), 6u);
    EXPECT_GE(tree_state().tree_lines[4].cur_from, 0);
    EXPECT_EQ(tree_state().tree_lines[5].text, "    \\-[1]");
}

TEST_F(TreeTest, LabelsOfManySubjectsAndUncachedArticles) {
    open_group(71, "");
    add(1, "<m@x>", "root", "", 100);
    for (int i = 2; i <= 71; i++) {
        std::string id = "<m" + std::to_string(i) + "@x>";
        std::string subj = "subject " + std::to_string(i);
        add(i, id.c_str(), subj.c_str(), "<m@x>", 100 + i);
    }
    cached(71);
    thread_state().curr_artp = N(1);
    init_tree();
    // subjects are numbered along the ring from the root's: 61 labels, then
    // "+" for the rest
    std::string seen;
    for (art_num i = 1; i <= 71; i++)
        seen += letter(N(i));
    EXPECT_EQ(seen[0], '1');
    EXPECT_EQ(std::count(seen.begin(), seen.end(), '+'), 10);
    std::string labels = seen;
    std::sort(labels.begin(), labels.end());
    labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
    EXPECT_EQ(labels, "+123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // an article the cache has not reached while the cache is incomplete
    rec_of(N(71))->flags &= static_cast<uint16_t>(~af_cached);
    EXPECT_EQ(letter(N(71)), seen[70]);
    cache_state().last_cached = 70;
    EXPECT_EQ(letter(N(71)), '?');
}

} // namespace

namespace {

// what tree_puts writes, through a file in the test's home
std::string captured(const std::string& home, const std::function<void()>& f) {
    std::string path = home + "/out";
    fflush(stdout);
    int keep = dup(1);
    FILE* out = fopen(path.c_str(), "w");
    dup2(fileno(out), 1);
    f();
    fflush(stdout);
    dup2(keep, 1);
    close(keep);
    fclose(out);
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(TreeTest, HeaderLinesWrapBesideTheTree) {
    add(1, "<h1@x>", "short", "", 100);
    add(2, "<h2@x>", "Re: short", "<h1@x>", 110);
    cached(2);
    thread_state().curr_artp = N(2);
    term_state().COLS = 80;
    switches().erase_screen = false;
    std::string words;
    for (int i = 0; i < 14; i++)
        words += (i ? " word" : "word") + std::to_string(i);
    std::string out = captured(home, [&] {
        EXPECT_EQ(tree_puts("From: someone@x\n", 1, false), 1);
        EXPECT_EQ(tree_puts(("Subject: " + words + "\n").c_str(), 2, true), 2);
        EXPECT_EQ(finish_tree(3), 0);
    });
    std::vector<std::string> lines;
    std::stringstream ss(out);
    for (std::string l; std::getline(ss, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 3u);
    // the tree stands at the right: 2 levels of 5 columns
    EXPECT_EQ(lines[0], "From: someone@x" + std::string(69 - 15, ' ') + " [1]--[1]");
    // the subject carries the article's label; it breaks at a space and
    // goes on after "+" and an indent of 4
    EXPECT_EQ(lines[1].rfind("[1] word0 word1 ", 0), 0u) << lines[1];
    // beside the tree (and on the line after it) the room ends 8 columns
    // before the tree
    std::string first = lines[1].substr(4);
    EXPECT_LE(static_cast<int>(lines[1].size()), 80 - 10 - 8);
    EXPECT_GT(static_cast<int>(lines[1].size()), 80 - 10 - 8 - 7);
    EXPECT_EQ(lines[2], "+   " + words.substr(first.size() + 1));
}

} // namespace

namespace {

TEST_F(TreeTest, WholeTreeWithItsSubjects) {
    add(1, "<e1@x>", "first", "", 100);
    add(2, "<e2@x>", "second", "<e1@x>", 110);
    add(3, "<e3@x>", "Re: first", "<e1@x>", 120);
    cached(3);
    thread_state().curr_artp = N(3);
    term_state().LINES = 24;
    term_state().COLS = 80;
    std::string out = captured(home, [&] {
        entire_tree(0);
        entire_tree(N(3));
    });
    std::string legend = out.substr(out.find("\n\n[") + 2);
    EXPECT_EQ(out.rfind("\nNo article tree to display.\n", 0), 0u) << out;
    // the subjects with their labels, then the tree from the first root
    EXPECT_NE(legend.find("[1] first\n"), std::string::npos) << legend;
    EXPECT_NE(legend.find("] second\n"), std::string::npos) << legend;
    std::string label2 = std::string(1, letter(N(2)));
    EXPECT_NE(out.find("\n  [1]+-[" + label2 + "]\n     \\-[1]\n"), std::string::npos) << out;
}

TEST_F(TreeTest, SubstitutionsLongerThanTheirBytes) {
    // a header of fractions only: each byte can become four characters
    add(1, "<f1@x>", "frac", "", 100);
    cached(1);
    thread_state().curr_artp = N(1);
    term_state().COLS = 200;
    switches().erase_screen = false;
    switches().charsets = "patm";
    struct {
        char mode;
        unsigned char byte;
        const char* shown;
    } cases[] = {
        {'a', 0xBC, " 1/4"}, {'a', 0xBD, " 1/2"}, {'a', 0xBE, " 3/4"}, {'m', 0xBC, " "},
        {'m', 0xBD, " "},    {'m', 0xBE, " "},    {'p', 0xBC, "\xbc"}, {'p', 0xBD, "\xbd"},
        {'p', 0xBE, "\xbe"}, {'t', 0xBC, "\xbc"}, {'t', 0xBD, "\xbd"}, {'t', 0xBE, "\xbe"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.mode) + " " + std::to_string(c.byte));
        reset_charsubst();
        while (*charsubst_state().charsubst != c.mode)
            advance_charsubst();
        std::string value(6, static_cast<char>(c.byte)), want = "X: ";
        for (int i = 0; i < 6; i++)
            want += c.shown;
        std::string out =
            captured(home, [&] { tree_puts(("X: " + value + "\n").c_str(), 1, false); });
        EXPECT_EQ(out.substr(0, want.size()), want);
    }
}

TEST(ScreenSafe, ControlsBecomeBlanks) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},
        {"esc\033[2Jx", "esc [2Jx"},
        {"bell\a del\177", "bell  del "},
        {"c1 \x9b raw", "c1   raw"},                          // a lone C1 byte
        {"c1 \xc2\x9b utf8", "c1    utf8"},                   // C1 in UTF-8: both bytes
        {"keep \xc4\x80 \xc3\xa9", "keep \xc4\x80 \xc3\xa9"}, // letters stay
    };
    for (const Case& c : cases)
        EXPECT_EQ(screen_safe(c.in), c.out) << c.in;
}

} // namespace
