// Switch words and lists, and the settings display.
#include "common.h"
#include "intrp.h"
#include "scf.h"
#include "sw.h"
#include "term.h"
#include "testenv.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace vonk;

namespace {

// Feeds switch words, lists, files and an environment variable to the parser, then checks the
// settings they leave in state shared by the whole program. A word goes straight to decode_switch,
// while sw_list, sw_file and sw_init take text holding one or more words, and pr_switches prints
// the result. Each test gets a new home directory and a few reset fields before its body runs. The
// other switches keep their values from one call to the next, so the order of calls inside a test
// matters, and several tests put settings back at their end.
class VonkSwitches : public ::testing::Test {
  protected:
    std::string home;
    void SetUp() override {
        home = vonktest::fresh_home("sw");
        // Emptied before intrp_init runs, so that the home of an earlier test is not carried into
        // this one.
        interp_state().homedir.clear();
        scf_reset();
        char scratch[1024];
        intrp_init(scratch);
        reader_state().ngtodo.clear();
        reader_state().emptyOnly = false;
        switches().verbose = true;
        // Characters per second at ten bits each: 960 stands for 9600 baud. The speed conditions
        // are tested against it.
        term_state().just_a_sec = 960;
    }
    // pr_switches writes to standard output, so its text is captured and returned for searching.
    std::string shown() {
        testing::internal::CaptureStdout();
        pr_switches();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(VonkSwitches, NumericArguments) {
    // The number is capped: 20 gives 11 lines, while the 5 and 3 used below are within the limit.
    decode_switch("-x20");
    EXPECT_EQ(switches().max_tree_lines, 11);
    EXPECT_TRUE(switches().use_threads);
    // Letters with no number before them set the order and put the line count back to 6.
    decode_switch("-xlms");
    EXPECT_EQ(switches().max_tree_lines, 6);
    EXPECT_EQ(switches().select_order, "lms");
    // A plus turns threads off, yet the number after it is still taken.
    decode_switch("+x5");
    EXPECT_FALSE(switches().use_threads);
    EXPECT_EQ(switches().max_tree_lines, 5);
    decode_switch("-x3tsl");
    EXPECT_EQ(switches().select_order, "tsl");
    decode_switch("-z");
    EXPECT_EQ(switches().actFetchTime, 300);
    decode_switch("+z");
    EXPECT_EQ(switches().actFetchTime, 0);
    // The argument is in minutes and the field in seconds: 15 * 60 = 900. A bare -z gives 300, and
    // +z gives 0.
    decode_switch("-z=15");
    EXPECT_EQ(switches().actFetchTime, 900);
    decode_switch("-S");
    EXPECT_EQ(switches().scanon, 3);
    decode_switch("+S");
    EXPECT_EQ(switches().scanon, 0);
    decode_switch("+S7");
    EXPECT_EQ(switches().scanon, 7);
    decode_switch("-C=40");
    EXPECT_EQ(switches().docheckwhen, 40);
    decode_switch("-g5");
    EXPECT_EQ(switches().gline, 4);
    decode_switch("-J");
    EXPECT_EQ(switches().join_subject_len, 30);
    decode_switch("+J");
    EXPECT_EQ(switches().join_subject_len, 0);
    decode_switch("+J12");
    EXPECT_EQ(switches().join_subject_len, 12);
    // The digit picks the areas and the letter after "=" the style. The +m below puts the areas
    // back to 1 as well as clearing the style.
    decode_switch("-m3=u");
    EXPECT_EQ(switches().marking_areas, 3);
    EXPECT_EQ(switches().marking, 2);
    decode_switch("+m");
    EXPECT_EQ(switches().marking, 0);
    EXPECT_EQ(switches().marking_areas, 1);
    // One word fills three fields in order: the number, the end key, then the page key.
    decode_switch("-X5ep");
    EXPECT_EQ(switches().select_on, 5);
    EXPECT_EQ(switches().end_select, 'e');
    EXPECT_EQ(switches().page_select, 'p');
    // A letter that is not a known style falls back to '.', whereas '+' is kept as given.
    decode_switch("-pz");
    EXPECT_EQ(switches().auto_select_postings, '.');
    decode_switch("-p+");
    EXPECT_EQ(switches().auto_select_postings, '+');
    decode_switch("-s12");
    EXPECT_EQ(switches().countdown, 12);
    decode_switch("-s");
    EXPECT_TRUE(switches().suppress_cn);
    // Besides undoing -s, this puts the countdown back to 5 from the 12 set above.
    decode_switch("+s");
    EXPECT_FALSE(switches().suppress_cn);
    EXPECT_EQ(switches().countdown, 5);
    decode_switch("-Q=ab");
    EXPECT_EQ(switches().charsets, "ab");
    decode_switch("-Z");
    EXPECT_EQ(switches().try_ov, 0);
    decode_switch("-Zo");
    EXPECT_EQ(switches().try_ov, 1); // no overview module: taken without a test
    decode_switch("+Z");
    EXPECT_EQ(switches().try_ov, 0);
    EXPECT_EQ(switches().try_mt, 0);
}

TEST_F(VonkSwitches, FuzzyGetOnlyWhenGroupsAreKnown) {
    switches().fuzzyGet = false;
    reader_state().active_file_open = false;
    switches().sw_in_startup = false;
    decode_switch("-G"); // no active file yet: refused
    EXPECT_FALSE(switches().fuzzyGet);
    reader_state().active_file_open = true;
    decode_switch("-G");
    EXPECT_TRUE(switches().fuzzyGet);
    reader_state().active_file_open = false;
    decode_switch("-G"); // a refused -G leaves the setting as it was
    EXPECT_TRUE(switches().fuzzyGet);
    decode_switch("+G");
    EXPECT_FALSE(switches().fuzzyGet);
    // During startup -G is accepted even though the active file is still marked as not open.
    switches().sw_in_startup = true;
    decode_switch("-G");
    EXPECT_TRUE(switches().fuzzyGet);
    switches().sw_in_startup = false;
    switches().fuzzyGet = false;
}

TEST_F(VonkSwitches, TerminalAndSpeedConditions) {
    setenv("TERM", "vt100", 1);
    switches().erase_screen = false;
    // The text up to the second sign is the condition, and the rest is the switch to apply when it
    // holds. A leading "-" asks for a match with TERM, a leading "+" for a mismatch.
    decode_switch("-=vt100-e");
    EXPECT_TRUE(switches().erase_screen);
    decode_switch("+=vt100+e");
    EXPECT_TRUE(switches().erase_screen); // TERM is vt100: not applied
    decode_switch("-=xterm+e");
    EXPECT_TRUE(switches().erase_screen);
    decode_switch("+=xterm+e");
    EXPECT_FALSE(switches().erase_screen);
    switches().verbose = true;
    term_state().just_a_sec = 120; // 1200 baud
    decode_switch("-1200-t");
    EXPECT_FALSE(switches().verbose);
    switches().verbose = true;
    term_state().just_a_sec = 960;
    decode_switch("-1200-t");
    EXPECT_TRUE(switches().verbose);
    // For speeds the plus is not a plain negation: +9600 applies at exactly 9600 baud, just as
    // -1200 applied at exactly 1200.
    decode_switch("+9600-t");
    EXPECT_FALSE(switches().verbose);
    decode_switch("-9600"); // a condition with nothing to apply
    EXPECT_TRUE(reader_state().ngtodo.empty());
    EXPECT_FALSE(reader_state().emptyOnly);
}

TEST_F(VonkSwitches, ListSyntax) {
    // After C++ escapes, the list has quotes inside a word, a comment hiding -e up to the line
    // end, an escaped blank making "a b" one word, a fully quoted switch, and a backslash before a
    // line end that joins "-" and "T" into -T.
    sw_list("-F'> ' # a comment -e\n  a\\ b \"-Qx y\" -\\\nT");
    EXPECT_EQ(switches().indstr, "> ");
    ASSERT_EQ(reader_state().ngtodo.size(), 1u);
    EXPECT_EQ(reader_state().ngtodo[0], "a b");
    EXPECT_TRUE(reader_state().emptyOnly);
    EXPECT_EQ(switches().charsets, "x y");
    EXPECT_TRUE(switches().typeahead);
    switches().typeahead = false;
    testing::internal::CaptureStdout();
    // The unclosed quote is reported, but the -T before it still takes effect.
    sw_list("-T 'open");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unmatched ' in switch\n");
    EXPECT_TRUE(switches().typeahead);
    switches().typeahead = false;
}

TEST_F(VonkSwitches, SwitchFilesWithAndWithoutTheFinalLineEnd) {
    for (const char* text : {"-F'>> ' -x5\n", "-F'>> ' -x5"}) {
        SCOPED_TRACE(text);
        std::string path = home + "/init";
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before sw_file reads it. Binary mode keeps the line end exactly as written.
        std::ofstream(path, std::ios::binary) << text;
        char name[512];
        std::snprintf(name, sizeof name, "%s", path.c_str());
        char* buffer = name;
        testing::internal::CaptureStdout();
        sw_file(&buffer, true);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(switches().indstr, ">> ");
        EXPECT_EQ(switches().max_tree_lines, 5); // the last word keeps its last digit
        // Moved off 5 so that the second pass cannot succeed on the value left by the first.
        switches().max_tree_lines = 6;
    }
}

TEST_F(VonkSwitches, Messages) {
    testing::internal::CaptureStdout();
    decode_switch("-Y");
    decode_switch("-n");
    // With verbose off, the message for an ignored switch is the short form.
    switches().verbose = false;
    decode_switch("-w");
    switches().verbose = true;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nIgnoring unrecognized switch: -Y\n"
                                                      "This isn't readnews.  Don't use -n.\n\n"
                                                      "\nIgnoring -w\n");
}

TEST_F(VonkSwitches, Display) {
    sw_list("-e -t -F>> -x4 comp.lang.*");
    std::string s = shown();
    EXPECT_NE(s.find("\nCurrent switch settings:\n+/ "), std::string::npos) << s;
    EXPECT_NE(s.find(" -e "), std::string::npos);
    EXPECT_NE(s.find(" -F\">>\" -g"), std::string::npos);
    EXPECT_NE(s.find("-t "), std::string::npos);
    EXPECT_NE(s.find(" -x4"), std::string::npos);
    EXPECT_NE(s.find("Only: comp.lang.*\n\n"), std::string::npos);
    reader_state().ngtodo.clear();
    // The -t in the list above cleared verbose, so it is set again before the second display.
    switches().verbose = true;
    decode_switch("-/");
    s = shown();
    // The heading with its two line ends is 26 characters, and the sign and slash make 28.
    EXPECT_EQ(s.compare(0, 28, "\nCurrent switch settings:\n-/"), 0);
    EXPECT_NE(s.find("No restriction.\n\n"), std::string::npos);
    decode_switch("+/");
    decode_switch("+e");
    decode_switch("-x");
}

TEST_F(VonkSwitches, ExportsAndEnvironmentSource) {
    // Only the first "=" separates name from value, so the value is "a=b".
    decode_switch("-EVONKTEST_E=a=b");
    EXPECT_STREQ(getenv("VONKTEST_E"), "a=b");
    // An "=" directly after the letter is skipped, and a name without a value is exported as an
    // empty string.
    decode_switch("-E=VONKTEST_F");
    EXPECT_STREQ(getenv("VONKTEST_F"), "");
    std::string f = home + "/switches";
    std::ofstream(f) << "-Q=fromfile\n";
    setenv("JUPINIT", f.c_str(), 1);
    char b[1024];
    char* bp = b;
    char arg0[] = "vonk", arg1[] = "-C7";
    char* argv[] = {arg0, arg1};
    sw_init(2, argv, &bp);
    EXPECT_EQ(switches().charsets, "fromfile");
    EXPECT_EQ(switches().docheckwhen, 7);
    // the library INIT file of the fixture directory sets -K
    EXPECT_TRUE(switches().keep_the_group_static);
    // A value starting with a dash is read as the switches themselves, not as a file name. The
    // count of 1 keeps -C7 out of this call.
    setenv("JUPINIT", "-Q=fromlist", 1);
    sw_init(1, argv, &bp);
    EXPECT_EQ(switches().charsets, "fromlist");
    setenv("JUPINIT", (home + "/missing").c_str(), 1);
    testing::internal::CaptureStdout();
    sw_init(1, argv, &bp);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't open " + home + "/missing\n");
    // The environment outlives the test, so a later sw_init would read this value again.
    unsetenv("JUPINIT");
    switches().keep_the_group_static = false;
}

TEST_F(VonkSwitches, SaveDirectoryCheck) {
    switches().cwd = home + "/a/b/c";
    // Creates the missing levels a, b and c and leaves the configured path unchanged.
    cwd_check();
    EXPECT_EQ(switches().cwd, home + "/a/b/c");
    EXPECT_TRUE(std::filesystem::is_directory(home + "/a/b/c"));
    switches().cwd.clear();
    // An empty path is replaced by the default, News under the home directory.
    cwd_check();
    EXPECT_EQ(switches().cwd, home + "/News");
}

} // namespace
