// The reader's regular-expression engine: syntax, classes, folding, groups,
// back references, alternatives and the exact error texts.
#include "search.h"
#include "utf8.h"

#include <gtest/gtest.h>
#include <string>

using namespace vonk;

namespace {

struct Case {
    const char* pattern;
    bool fold;
    const char* subject;
    int at; // -1 = no match
};

// offset of the match in the subject, -1 for none
int match_at(COMPEX& c, const char* subject) {
    char* m = execute(&c, subject);
    if (!m) return -1;
    const char* base = c.group_count ? c.subject_copy : subject;
    return static_cast<int>(m - base);
}

class VonkRegex : public ::testing::Test {
  protected:
    COMPEX c;
    void SetUp() override { init_compex(&c); }
    void TearDown() override { free_compex(&c); }
    const char* comp(const char* p, bool fold = false, bool re = true) {
        return compile(&c, p, re, fold);
    }
};

TEST_F(VonkRegex, MatchTable) {
    const Case cases[] = {
        {"a*", false, "bbb", 0}, // empty match at the first position
        {"*a", false, "x*a", 1}, // leading star is a literal
        {"a**", false, "a*", 0}, // second star repeats the literal star
        {"[]a]", false, "]", 0},
        {"[]a]", false, "a", 0},
        {"[]a]", false, "b", -1},
        {"[a-]", false, "-", -1},
        {"[a-]", false, "a", 0},
        {"[^a-c]x", false, "bx dx", 3},
        {"x$", false, "xy", -1},
        {"x$", false, "x\nmore", 0},
        {"[a-c]", true, "B", 0},
        {"[a-c]", false, "B", -1},
        {"HELLO", true, "say hello", 4},
        {"hello", false, "say HELLO", -1},
        {"foo\\|^bar", false, "bar", 0},
        {"foo\\|^bar", false, "xbar", -1},
        {"foo\\|^bar", false, "a foo", 2},
        {"a\\\\|^b", false, "a\\|^b", 0}, // an escaped backslash, then a literal | and ^
        {"\\w", false, "_", -1},
        {"\\w\\w*", false, "__ab1", 2},
        {"\\W", false, "ab_", 2},
        {"\\bcat\\b", false, "concat cat", 7},
        {"cat\\b", false, "cat", 0},
        {"a\\bb", false, "a", -1}, // a boundary at the end leaves the b unmatched
        {"\\b", false, "", -1},    // no word, no boundary
        {"c\\Bat", false, "cat", 0},
        {"\\Bcat", false, "cat", -1},
        {"\\(a\\)\\1", false, "aa", 0},
        {"\\(ab\\)\\1*c", false, "xababc", 1},
        {"x\\(y*\\)", false, "x", 0}, // an empty group at the end of the subject
        {"^b", false, "a\nb", 2},
        {"a.c", false, "a\nc abc", 4},
        {"a.*c", false, "abxc", 0},
        {"a^b", false, "a^b", 0},
        {"a$b", false, "a$b", 0},
        {"\\.", false, "a.b", 1},
        {"\351", false, "caf\351", 3}, // bytes of 128 or more compare as themselves
        {"\351", true, "CAF\311", -1}, // and are not folded
        {"$", false, "", 0},
        {"a", false, "", -1},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::string(t.pattern) + " ~ " + t.subject);
        ASSERT_EQ(comp(t.pattern, t.fold), nullptr);
        EXPECT_EQ(match_at(c, t.subject), t.at);
    }
}

TEST_F(VonkRegex, ClassesKeepBytesOf128AndAbove) {
    // Latin-1 bytes, whose low seven bits spell ASCII letters.
    const Case cases[] = {
        {"[\xe4]", false, "d", -1},
        {"[\xe4]", true, "D", -1},
        {"[\xe4]", false, "x\xe4", 1},
        {"[\x80-\xff]", false, "abcdefxyz", -1},
        {"[\x80-\xff]", true, "Ab\xe9", 2},
        {"[^\xe4]", false,
         "\xe4"
         "d",
         1},
        {"[^\x80-\xff]*$", false, "\xe9z", 1},
        {"[a-z]", false, "\xe1\xfa", -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pattern);
        ASSERT_EQ(comp(k.pattern, k.fold), nullptr);
        EXPECT_EQ(match_at(c, k.subject), k.at) << k.subject;
    }
}

// On a UTF-8 terminal '.' is one character, not one byte of it; bytes that
// are no UTF-8 (a Latin-1 body) are still one each.
TEST_F(VonkRegex, DotTakesAUtf8Character) {
    set_utf8_display(true);
    const Case cases[] = {
        {"^Sch.ne$", false, "Sch\xc3\xb6ne", 0},
        {"^Sch..ne$", false, "Sch\xc3\xb6ne", -1},
        {"^.$", false, "\xe5\xb1\xb1", 0},
        {"^Sch.ne$", false, "Sch\xf6ne", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pattern);
        ASSERT_EQ(comp(k.pattern, k.fold), nullptr);
        EXPECT_EQ(match_at(c, k.subject), k.at) << k.subject;
    }
    set_utf8_display(false);
    ASSERT_EQ(comp("^Sch..ne$"), nullptr);
    EXPECT_EQ(match_at(c, "Sch\xc3\xb6ne"), 0);
}

TEST_F(VonkRegex, ErrorTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"abc\\", "Badly formed search string"},
        {"[abc", "Missing ]"},
        {"\\(\\(\\(\\(\\(\\(\\(\\(\\(\\(a\\)\\)\\)\\)\\)\\)\\)\\)\\)\\)", "Too many parens"},
        {"a\\)", "Unmatched right paren"},
        {"\\(a\\|b\\)", "No \\| in parens"},
        {"\\(a", "Unbalanced parens"},
    };
    for (auto& [pat, msg] : cases) {
        SCOPED_TRACE(pat);
        const char* err = comp(pat);
        ASSERT_NE(err, nullptr);
        EXPECT_STREQ(err, msg);
        EXPECT_EQ(c.group_count, 0);
        EXPECT_EQ(c.code[0], 0); // the program is emptied
    }
}

TEST_F(VonkRegex, NullPatternKeepsPreviousProgram) {
    EXPECT_STREQ(comp(""), "Null search string");
    ASSERT_EQ(comp("abc"), nullptr);
    EXPECT_EQ(comp(""), nullptr);
    EXPECT_EQ(match_at(c, "xxabc"), 2);
}

TEST_F(VonkRegex, EmptiedProgramIsReportedWhenUsed) {
    EXPECT_EQ(execute(&c, "abc"), nullptr); // never compiled: nothing printed
    ASSERT_NE(comp("[x"), nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(execute(&c, "abc"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Badly compiled pattern\n");
    EXPECT_EQ(execute(&c, nullptr), nullptr);
}

TEST_F(VonkRegex, BackReferenceToUnmatchedGroupSaysBadBraces) {
    ASSERT_EQ(comp("\\(a\\)\\2"), nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(execute(&c, "aa"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "bad braces\n");
}

TEST_F(VonkRegex, LiteralModeAndGroups) {
    ASSERT_EQ(comp("a.*[b", false, false), nullptr);
    EXPECT_EQ(match_at(c, "xa.*[b"), 1);
    EXPECT_EQ(match_at(c, "axxb"), -1);

    ASSERT_EQ(comp("\\(comp\\)\\.\\(.*\\)", true), nullptr);
    EXPECT_EQ(c.group_count, 2);
    std::string subject = "COMP.lang.c";
    ASSERT_NE(execute(&c, subject.c_str()), nullptr);
    subject.assign("gone"); // groups point into the record's own copy
    EXPECT_STREQ(getbracket(&c, 1), "COMP");
    EXPECT_STREQ(getbracket(&c, 2), "lang.c");
    EXPECT_STREQ(getbracket(&c, 0), "lang.c"); // the group closed last
    EXPECT_STREQ(getbracket(&c, 3), "");
    ASSERT_EQ(comp("plain"), nullptr);
    EXPECT_EQ(getbracket(&c, 1), nullptr);
}

TEST_F(VonkRegex, LongPatternsGrowTheProgram) {
    std::string pat, subject;
    for (int i = 0; i < 40; i++) {
        pat += "[a-z]x";
        subject += "qx";
    }
    ASSERT_EQ(comp(pat.c_str()), nullptr);
    EXPECT_EQ(match_at(c, ("--" + subject).c_str()), 2);
    std::string alts = "a1";
    for (int i = 2; i <= 9; i++)
        alts += "\\|a" + std::to_string(i);
    ASSERT_EQ(comp(alts.c_str()), nullptr);
    EXPECT_EQ(match_at(c, "xxa9"), 2);
    EXPECT_NE(comp((alts + "\\|b").c_str()), nullptr); // room for nine alternatives only
}

TEST_F(VonkRegex, ManyRepetitionsStayFast) {
    // Thirty "x*" in a row against a long run of x: plain backtracking
    // would try every split of the run among them.
    std::string pat = "\\(a\\)";
    for (int i = 0; i < 30; i++)
        pat += "x*";
    std::string run(400, 'x');
    ASSERT_EQ(comp((pat + "y").c_str()), nullptr);
    EXPECT_EQ(match_at(c, ("a" + run + "z").c_str()), -1);
    EXPECT_EQ(match_at(c, ("a" + run + "z a" + run + "y").c_str()), 403);
    EXPECT_STREQ(getbracket(&c, 1), "a"); // groups of the match found late are right
    // the same with a back reference, which is bounded by a budget
    ASSERT_EQ(comp((pat + "\\1").c_str()), nullptr);
    EXPECT_EQ(match_at(c, ("a" + run + "a").c_str()), 0);
    EXPECT_EQ(match_at(c, ("a" + run + "z").c_str()), -1);
}

} // namespace
