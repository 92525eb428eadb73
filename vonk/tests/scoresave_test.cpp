// Saved scores: the encoding with repeats and skips, its decoding, a
// group's block replaced in the file and a write that fails.
#include "scoresave.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

using namespace vonk;

namespace {

ScoreOf from_map(const std::map<long, int>& m) {
    return [m](long a, int* s) {
        auto it = m.find(a);
        if (it == m.end()) return false;
        *s = it->second;
        return true;
    };
}

} // namespace

TEST(SavedScores, EncodeAndDecode) {
    struct {
        std::map<long, int> scores;
        const char* line;
    } cases[] = {
        {{{10, 5}, {11, 5}, {12, 5}, {14, -12}}, ".Or2sI2"},
        {{{10, 25}, {11, -25}, {12, 0}}, ".L5H5J"},
        {{{10, 3}, {11, 3}, {13, 3}, {20, 1234}}, ".Mrsrs6K234"},
        {{{15, -9}}, ".s5A"},
    };
    for (auto& c : cases) {
        SavedScoreCounts n;
        n.last = 9;
        long next;
        EXPECT_EQ(sc_sv_make_line(10, 30, from_map(c.scores), n, &next), c.line);
        EXPECT_EQ(next, 31);
        EXPECT_EQ(n.saved, static_cast<int>(c.scores.size()));

        std::map<long, int> back;
        SavedScoreCounts m;
        sc_sv_use_line(
            c.line + 1, 10, [&](long a, int s) { return back[a] = s, a != 10; }, m);
        EXPECT_EQ(back, c.scores) << c.line;
        EXPECT_EQ(m.loaded, static_cast<int>(c.scores.size()));
        EXPECT_EQ(m.used, m.loaded - (c.scores.count(10) ? 1 : 0));
    }
    // 50 items at most on a line; the next line goes on where it stopped.
    std::map<long, int> many;
    for (long a = 1; a <= 120; a++)
        many[a] = static_cast<int>(a);
    SavedScoreCounts n;
    long next;
    std::string line = sc_sv_make_line(1, 120, from_map(many), n, &next);
    EXPECT_EQ(next, 51);
    // Unknown characters and huge numbers are passed over.
    std::map<long, int> back;
    SavedScoreCounts m;
    sc_sv_use_line(
        "Kx?Q99999999999999r0s", 1, [&](long a, int s) { return back[a] = s, true; }, m);
    EXPECT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1], 1);
}

TEST(SavedScores, FileBlocks) {
    zarntest::ScratchDir dir{"vonk-scores"};
    std::string path = dir.path() + "/savedscores";
    EXPECT_FALSE(sc_sv_getfile(path)); // missing: memory empty
    SavedScoreCounts c;
    sc_sv_save_group("a.b", 10, 14, from_map({{10, 5}, {11, 5}, {12, 5}, {14, -12}}), c);
    sc_sv_save_group("c.d", 1, 3, from_map({}), c); // all read: only its two lines
    sc_sv_save_group("a.b", 10, 12, from_map({{12, 7}}), c);
    ASSERT_TRUE(sc_sv_savefile(path));
    std::ifstream f(path);
    std::ostringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), "#VONK saved score file.\nv1.0\n!c.d\n:1\n!a.b\n:10\n.s2Q\n");

    ASSERT_TRUE(sc_sv_getfile(path));
    saved_scores_state().sc_sv_lines.insert(saved_scores_state().sc_sv_lines.begin() + 6,
                                            "# comment");
    saved_scores_state().sc_sv_lines.push_back("%end of block");
    saved_scores_state().sc_sv_lines.push_back(".R");
    std::map<long, int> got;
    EXPECT_TRUE(sc_sv_load_group(
        "a.b", [&](long a, int sc) { return got[a] = sc, true; }, c));
    EXPECT_EQ(got, (std::map<long, int>{{12, 7}}));
    EXPECT_FALSE(sc_sv_load_group(
        "x.y", [&](long, int) { return true; }, c));

    // A file that cannot be written is reported; the old one stays.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(sc_sv_savefile(dir.path() + "/sub/none"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nWrite error in temporary save file " + dir.path() +
                  "/sub/none.tmp\n(keeping old saved scores)\n");
    saved_scores_state().sc_sv_lines.clear();
}
