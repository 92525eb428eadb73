// Key maps and macros read through the key reader, and their listing.
#include "common.h"
#include "intrp.h"
#include "macro.h"
#include "scf.h"
#include "sw.h"
#include "term.h"
#include "testenv.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

using namespace vonk;

namespace {

class VonkKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        vonktest::fresh_home("keys");
        interp_state().homedir.clear();
        scf_reset();
        char scratch[1024];
        intrp_init(scratch);
        term_state() = TermState{};
        term_state().LINES = 1000;
        term_state().COLS = 80;
        term_state().page_line = 1;
        while (macro_pending())
            getcmd(command_line());
    }
    void define(const char* line) {
        char l[256], keys[256];
        snprintf(l, sizeof l, "%s", line);
        mac_line(l, keys, sizeof keys);
    }
    void push(const std::string& keys) {
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            pushchar(*it);
    }
    std::string read_keys(int n) {
        std::string out;
        for (int i = 0; i < n; i++) {
            getcmd(command_line());
            out += command_line().text[0];
        }
        return out;
    }
};

TEST_F(VonkKeys, MacroTextIsFedBackLiterally) {
    define("x hello");
    push("xq");
    EXPECT_EQ(read_keys(6), "helloq");
    define("x bye"); // later definition replaces the earlier one
    push("x");
    EXPECT_EQ(read_keys(3), "bye");
    define("^Ab \\101%m");
    reader_state().mode = 'n';
    push("\001b");
    EXPECT_EQ(read_keys(2), "An");             // keys and text both go through the escapes
    EXPECT_EQ(command_line().text[1], '\177'); // a one-key command
}

TEST_F(VonkKeys, SequencesDiscardAndFailure) {
    define("zk+3 Z");
    push("zkabcq");
    EXPECT_EQ(read_keys(2), "Zq"); // three characters thrown away after k
}

TEST_F(VonkKeys, OverridesAreReported) {
    define("\033[A up");
    testing::internal::CaptureStdout();
    define("\033 esc"); // sequences beginning with ESC exist: they stay
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nkeymap overrides string\n");
    push("\033[A");
    EXPECT_EQ(read_keys(2), "up");
    define("w word");
    testing::internal::CaptureStdout();
    define("wx longer");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nkeymap overrides string\n");
    push("wx");
    EXPECT_EQ(read_keys(6), "longer");
}

TEST_F(VonkKeys, BuiltInDefinitionsMirrorEscBracketAndEscO) {
    set_macro("\033[Q", "r");
    push("\033OQ");
    EXPECT_EQ(read_keys(1), "r");
    set_macro("\033[M", "\003");
    push("\033OM");
    EXPECT_EQ(read_keys(1), "\003");
}

TEST_F(VonkKeys, ArrowTextsDependOnTheMode) {
    set_macro("\033[A", "%(%m=[ap]?\\(:%(%m=t?[:p))");
    const std::pair<char, char> cases[] = {{'a', '('}, {'p', '('}, {'t', '['}, {'n', 'p'}};
    for (auto [m, want] : cases) {
        reader_state().mode = m;
        push("\033[A");
        EXPECT_EQ(read_keys(1), std::string(1, want)) << m;
    }
    set_macro("\033[C", "%(%m=n?^j:%(%m=[ap]?\\]:>))");
    reader_state().mode = 'n';
    push("\033[C");
    EXPECT_EQ(read_keys(1), "\n");
    reader_state().mode = 's';
    push("\033[C");
    EXPECT_EQ(read_keys(1), ">");
}

TEST_F(VonkKeys, Listing) {
    define("\002 ctrl");
    define("k+2 garbage");
    set_macro("\033[A", "up");
    define("  \\040 blank");
    testing::internal::CaptureStdout();
    show_macros();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Macros:"), std::string::npos);
    EXPECT_NE(out.find("^B\tctrl\n"), std::string::npos) << out;
    EXPECT_NE(out.find("k+2\tgarbage\n"), std::string::npos);
    EXPECT_NE(out.find("^[[A\tup\n"), std::string::npos);
}

TEST_F(VonkKeys, MouseSequencesOnlyWhenWanted) {
    key_map_state().use_xterm_mouse = false;
    testing::internal::CaptureStdout();
    xmouse_on();
    xmouse_off();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    key_map_state().use_xterm_mouse = true;
    testing::internal::CaptureStdout();
    xmouse_on();
    xmouse_on();
    xmouse_off();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\033[?1001s\033[?1000h\033[?1000l\033[?1001r");
    key_map_state().use_xterm_mouse = false;
}

TEST_F(VonkKeys, HiddenPendingAndTypeaheadSaving) {
    push("ab");
    hide_pending();
    EXPECT_TRUE(macro_pending());
    char saved[16];
    save_typeahead(saved, sizeof saved);
    EXPECT_STREQ(saved, "ab");
    EXPECT_FALSE(macro_pending());
    term_state().not_echoing = 0;
}

} // namespace

namespace {

// The keys typed after a command key, each editing key through its handler:
// whether the line stands and what it holds.
TEST_F(VonkKeys, CommandLineEditingKeys) {
    struct Case {
        const char* typed;
        bool kept;
        const char* line;
    } cases[] = {
        {"abc\n", true, ":abc"},
        {"ab\177c\n", true, ":ac"},         // the erase character
        {"\177", false, ""},                // erasing the command key cancels
        {"ab\025", false, ""},              // the kill character
        {"one two\027x\n", true, ":one x"}, // Ctrl-W takes the last word
        {"\027", false, ""},                // ... and with none the line
        {"ab\022c\n", true, ":abc"},        // Ctrl-R shows the line again
        {"a\\b\n", true, ":a\\b"},          // a backslash stays
        {"a\\\n", true, ":a\\"},            // and a newline after it ends the line
        {"\026\177x\n", true, ":\177x"},    // Ctrl-V takes the next byte as it is
        {"a\033m\n", true, ":an"},          // ESC and a letter: its %-escape
        {"x\fy\n", true, ":xy"},            // a form feed redraws like Ctrl-R
    };
    reader_state().mode = 'n';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        command_line().text[0] = ':';
        command_line().text[1] = '\177';
        push(c.typed);
        bool kept = finish_command(command_line(), false);
        EXPECT_EQ(kept, c.kept);
        if (c.kept) {
            EXPECT_STREQ(command_line().text, c.line);
        }
        EXPECT_FALSE(macro_pending()); // every key was read, none beyond
    }
    // a line already typed in full (a macro's) is left as it is
    snprintf(command_line().text, sizeof command_line().text, "%s", ":done");
    EXPECT_TRUE(finish_command(command_line(), false));
    EXPECT_STREQ(command_line().text, ":done");
}

} // namespace
