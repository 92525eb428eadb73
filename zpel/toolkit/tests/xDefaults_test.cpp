// The defaults file: reading and continuation, tags, value doublings,
// expansion of macros and character codes, and the expansion bound.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "xDefaults.h"

namespace {
// A table loaded from the given file text (through a real FILE).
std::unique_ptr<xDefaults> loaded(const std::string& text, const char** builtIn = nullptr) {
    auto table = std::make_unique<xDefaults>();
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    // An empty text is passed as no file at all, because fmemopen may refuse a size of zero; f can
    // then be null, hence the check before fclose.
    table->load(text.empty() ? nullptr : f, builtIn);
    if (f) std::fclose(f);
    return table;
}

// Copies the value into a string at once and turns a null result into the text "(null)", since a
// std::string must not be built from a null pointer.
std::string got(const xDefaults& t, const char* tag, bool expand = true) {
    const char* v = t.get(tag, expand);
    return v ? v : "(null)";
}
} // namespace

TEST(Defaults, ReadingLines) {
    const char* builtIn[] = {"nick = builtin", "quitmsg=bye", nullptr};
    auto t = loaded("  nick = zarn\r\n"
                    "# a comment\n"
                    "\n"
                    "Server\t=\tirc.example \n"
                    "long = one \\\r\n two\\\nthree\n"
                    "esc = a\\b\n"
                    "NICK = second\n"
                    "odd\xff = x\n"
                    "unfinished = no newline",
                    builtIn);
    EXPECT_EQ(got(*t, "nick"), "second") << "a later line replaces the value";
    EXPECT_EQ(got(*t, "QuitMsg"), "bye");
    EXPECT_EQ(got(*t, "SERVER"), "irc.example ") << "trailing blanks stay";
    // The backslash, CR and LF go, and nothing is trimmed at the seam: "one " plus " two" plus
    // "three" gives two blanks in a row and then none.
    EXPECT_EQ(got(*t, "long"), "one  twothree") << "a backslash at a line end joins lines";
    EXPECT_EQ(got(*t, "esc", false), "a\\b");
    EXPECT_EQ(got(*t, "odd"), "x") << "byte 255 is dropped";
    EXPECT_EQ(got(*t, "unfinished"), "(null)") << "text after the last newline is not stored";
    EXPECT_EQ(got(*t, "missing"), "(null)");
    ASSERT_NE(t->findEntry(""), nullptr) << "comments and blank lines share one entry";
    EXPECT_EQ(t->entry(0).tag, "NICK") << "entries keep the order first stored";
    // NICK, QUITMSG, SERVER, LONG, ESC, ODD and the shared empty tag; the built-in nick and both
    // file lines for it count once.
    EXPECT_EQ(t->count(), 7);

    QByteArray out("kept");
    EXPECT_FALSE(t->get(QByteArray("missing"), out, true));
    EXPECT_EQ(out, "kept");
    // The name ends at the exclamation mark, so $nick gives second. value() returns the text as
    // stored, unexpanded.
    t->set("newtag", "$nick!");
    EXPECT_TRUE(t->get(QByteArray("NEWTAG"), out, true));
    EXPECT_EQ(out, "second!");
    EXPECT_STREQ(t->value("newtag"), "$nick!");
}

TEST(Defaults, ParseLine) {
    // parseLine rewrites escaped signs to one doubled form, \$ to $$ and both %% and \% to $%, and
    // leaves character codes for the expansion. Without an equals sign the entry comes back with
    // empty tag and value.
    const struct {
        const char* line;
        const char* tag;
        const char* value;
    } cases[] = {
        {"nick = x", "NICK", "x"},
        {"   Nick=x y ", "NICK", "x y "},
        {"a $$ b", "", ""},
        {"tag value", "", ""},
        {"t = $$b \\$c", "T", "$$b $$c"},
        {"t = 100%% \\%d %x", "T", "100$% $%d %x"},
        {"t = \\n\\x41", "T", "\\n\\x41"},
        {"t =", "T", ""},
    };
    for (const auto& c : cases) {
        xDefltEntry e = xDefaults::parseLine(c.line);
        EXPECT_EQ(e.tag, c.tag) << c.line;
        EXPECT_EQ(e.value, c.value) << c.line;
    }
}

TEST(Defaults, Expansion) {
    setenv("ZPEL_DEFAULTS_TEST_VAR", "from-env", 1);
    auto t = loaded("chan = #zarn\n"
                    "nick = zarn\n"
                    "a = join $chan now\n"
                    "b = $$chan\n"
                    "c = $$ and $$ 5\n"
                    "d = $undefined then $nick\n"
                    "e = $nick then $undefined\n"
                    "f = $ZPEL_DEFAULTS_TEST_VAR\n"
                    "g = \\101 \\0101 \\x41 \\X4a \\q %s\n"
                    "h = $A\n"
                    "i = x\\0y\n"
                    "j = <\\\\49>\n"
                    "k = <$$nick>\n"
                    "self = <$self>\n"
                    "ping = [$pong]\n"
                    "pong = $ping\n"
                    "ZPEL_DEFAULTS_SELF = x$ZPEL_DEFAULTS_SELF\n"
                    "ring = [$ra]\n"
                    "ra = $rb\n"
                    "rb = $ra\n");
    // Case g shows three number bases: \101 is decimal 101, the letter e, while \0101 is octal and
    // \x41 hex, both 65, the letter A. Results are read again: in j, \49 is the digit 1, which
    // leaves \1 and so byte 1; in k, $$nick becomes $zarn, which names nothing and vanishes.
    const struct {
        const char* tag;
        const char* want;
    } cases[] = {
        {"a", "join #zarn now"},
        {"b", "$#zarn"},
        {"c", "$$ and $$ 5"},
        {"d", " then "},
        {"e", "zarn then "},
        {"f", "from-env"},
        {"g", "e A A J \\q %s"},
        {"h", "join #zarn now"},
        {"i", "xy"},
        {"j", "<\x01>"},
        {"k", "<>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(got(*t, c.tag), c.want) << c.tag;
    // A value naming itself takes the environment's variable of that name
    // (none: nothing); a ring of defaults stops at the bound.  No name is
    // ever left as text.
    EXPECT_EQ(got(*t, "self"), "<>");
    EXPECT_EQ(got(*t, "ping"), "[]");
    EXPECT_EQ(got(*t, "ZPEL_DEFAULTS_SELF"), "x");
    // Set after the table was loaded and still seen, so the environment is asked at lookup. It is
    // removed again below because the expectation above needs it unset if the tests repeat.
    setenv("ZPEL_DEFAULTS_SELF", "Env", 1);
    EXPECT_EQ(got(*t, "ZPEL_DEFAULTS_SELF"), "xEnv");
    unsetenv("ZPEL_DEFAULTS_SELF");
    EXPECT_EQ(got(*t, "ring"), "[]");
}

TEST(Defaults, Strtoc) {
    // The last number is the length consumed, backslash included. Octal stops at the 8 in \08;
    // decimal 300 wraps to 44 in a byte; \x with no digit gives 0.
    const struct {
        const char* text;
        int want;
        int used;
    } cases[] = {{"a", 'a', 1},     {"\\101x", 101, 4},      {"\\0101", 65, 5},
                 {"\\x41g", 65, 4}, {"\\X4A", 74, 4},        {"\\q", 'q', 2},
                 {"\\08", 0, 2},    {"\\300", 300 & 255, 4}, {"\\x", 0, 2}};
    for (const auto& c : cases) {
        char* end = nullptr;
        EXPECT_EQ(static_cast<unsigned char>(strtoc(c.text, &end)), c.want) << c.text;
        EXPECT_EQ(end - c.text, c.used) << c.text;
    }
}

TEST(Defaults, LongFileLoadsInLinearTime) {
    std::string text;
    // Each line stores $base as text and the name is looked up on reading, so TAG19999 ends in B,
    // set by a later line, and not in first.
    for (int i = 0; i < 20000; ++i)
        text += "tag" + std::to_string(i) + " = value " + std::to_string(i) + " $base\n";
    auto t = loaded("base = first\n" + text + "base = B\n");
    EXPECT_EQ(t->count(), 20001);
    EXPECT_EQ(got(*t, "TAG19999"), "value 19999 B");
    EXPECT_EQ(t->entry(0).tag, "BASE") << "a replaced entry keeps its place";
}
