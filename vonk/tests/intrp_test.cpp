// Settings lookup, path expansion and the %-escape interpreter.
#include "common.h"
#include "intrp.h"
#include "scf.h"
#include "settings.h"
#include "sw.h"
#include "testenv.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace vonk;

extern char** environ;

namespace {

// Keys are compared exactly, so a test must store a header under the spelling its template asks
// for, such as "references" for %[references].
std::map<std::string, std::string> hdrs;

bool fetch(const char* name, std::string& v) {
    auto it = hdrs.find(name);
    if (it == hdrs.end()) return false;
    v = it->second;
    return true;
}

// Interpreter and reader state is global, so SetUp rebuilds what the tests rely on. It starts
// outside a group with no headers; a test that expands article escapes sets in_ng itself.
class VonkInterp : public ::testing::Test {
  protected:
    std::string home;
    void SetUp() override {
        home = vonktest::fresh_home("intrp");
        // homedir outlives a test, so it is emptied before intrp_init runs with the new home.
        interp_state().homedir.clear();
        scf_reset();
        char scratch[1024];
        intrp_init(scratch);
        hdrs.clear();
        upper.fetch_header = fetch;
        reader_state().in_ng = false;
        set_group("");
    }
    // ngdir is the group name with its dots turned into slashes, so "rec.humor" gives "rec/humor".
    // The templates read the name as %C and the directory as %c.
    void set_group(const std::string& g) {
        reader_state().ngname = g;
        reader_state().ngdir = g;
        for (char& c : reader_state().ngdir)
            if (c == '.') c = '/';
    }
    // size counts the final NUL, so a buffer of 10 holds nine characters. The result is copied
    // into a new string up to that NUL, before the buffer goes away.
    std::string x(const char* templ, int size = 1024) {
        std::string out(size, '\0');
        interp(out.data(), size, templ);
        return out.c_str();
    }
};

TEST_F(VonkInterp, CaseAndWidthModifiers) {
    set_group("rec.humor");
    EXPECT_EQ(x("%^C"), "Rec.humor");
    // The underscore capitalizes the last path component, where the caret above capitalizes the
    // first letter of the whole text.
    EXPECT_EQ(x("%_c"), "rec/Humor");
    // "rec.humor" has nine characters, so a width of 10 adds one blank, on the right because of
    // the minus. Width 12 below adds three on the left, and a precision of 3 cuts the text.
    EXPECT_EQ(x("%:-10C|"), "rec.humor |");
    EXPECT_EQ(x("%:12C"), "   rec.humor");
    EXPECT_EQ(x("%:.3C"), "rec");
    EXPECT_EQ(x("%:-2011111111C|"), "rec.humor|"); // far too wide: left as it is, at once
    EXPECT_EQ(x("%\\C"), "rec\\.humor");
    EXPECT_EQ(x("%d"), "/tmp/rec/humor");
}

TEST_F(VonkInterp, PlainCharacterForms) {
    // Octal 101 is 65, the letter A. A caret form gives the control character: ^[ is escape (27)
    // and ^? is delete (127).
    EXPECT_EQ(x("\\101\\7^[^?"), "A\a\033\177");
    EXPECT_EQ(x("%%|%Q|\\%|\\\\|\\^|\\:"), "%|Q|%|\\|^|:");
    EXPECT_EQ(x("\\n\\t\\b\\f\\r"), "\n\t\b\f\r");
    EXPECT_EQ(x("end^"), "end^");
    EXPECT_EQ(x("end%"), "end%");
    // Between ^( and ^) each character gets its high bit set: "a" is octal 141 and becomes 341.
    // The "c" after the closing form is left alone.
    EXPECT_EQ(x("^(ab^)c"), "\341\342c");
}

TEST_F(VonkInterp, Conditionals) {
    set_group("comp.lang.c");
    // The form is %(text=pattern?then:else), with != to negate it. The pattern is a regular
    // expression, and the doubled backslash in the C++ source reaches the interpreter as one.
    EXPECT_EQ(x("%(%C=^comp\\.?yes:no)"), "yes");
    EXPECT_EQ(x("%(%C!=^comp\\.?yes:no)"), "no");
    // The bracketed part of the pattern is available as %1 in the chosen text.
    EXPECT_EQ(x("%(%C=^\\(comp\\)\\.?%1:x)"), "comp");
    EXPECT_EQ(x("%(%C=^rec?sports)"), "");
    EXPECT_EQ(x("%(%C=^COMP?folded:no)"), "folded");
    EXPECT_EQ(x("%^(%C=^comp?yes:no)"), "Yes"); // modifiers apply to the chosen text
    EXPECT_EQ(x("[%(%C=^comp?%(%c=lang?in:out):none)]"), "[in]");
    EXPECT_EQ(x("%(%C=%C?same:diff)"), "same"); // the pattern is expanded first
    set_group("rec.humor");
    EXPECT_EQ(x("%(%C=^comp\\.?yes:no)"), "no");
    EXPECT_EQ(x("%(%C=^rec?sports)"), "sports");
    EXPECT_EQ(x("a%(%Cb)c"), "a"); // no '=': the expansion ends there
    testing::internal::CaptureStdout();
    // The unclosed "[x" is not a valid pattern. A message goes to stdout and the expansion stops
    // there, so the "b" after the condition is lost as well.
    EXPECT_EQ(x("a%(%C=[x?y:z)b"), "a");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[x: Missing ]\n");
}

TEST_F(VonkInterp, ArticleHeaders) {
    reader_state().in_ng = true;
    reader_state().art = 4711;
    hdrs["Subject"] = "Re: Re^2: Re(3): hello world - (nf)";
    hdrs["From"] = "joe@news.cs.example.edu (Joe Bloggs)";
    hdrs["Message-ID"] = "abc@x";
    hdrs["References"] = "<a@x> <b@x>,<c@x> news.123";
    hdrs["Newsgroups"] = "comp.lang.c";
    EXPECT_EQ(x("%a"), "4711");
    // %s strips the whole run of reply marks, counted forms included, and the trailing "- (nf)".
    // %S takes off just the first "Re: ".
    EXPECT_EQ(x("%s"), "hello world ");
    EXPECT_EQ(x("%S"), "Re^2: Re(3): hello world - (nf)");
    EXPECT_EQ(x("%t"), "joe@news.cs.example.edu");
    EXPECT_EQ(x("%)f"), "Joe Bloggs");
    EXPECT_EQ(x("%>f"), "joe@news.cs.example.edu");
    // The host is shortened to a star and its last two labels, so news.cs.example.edu becomes
    // *.example.edu.
    EXPECT_EQ(x("%Y"), "joe@*.example.edu (Joe Bloggs)");
    EXPECT_EQ(x("%i"), "<abc@x>");
    EXPECT_EQ(x("%R"), "<a@x> <c@x> <123@news.UUCP> <abc@x>");
    EXPECT_EQ(x("%r"), "<123@news.UUCP>");
    EXPECT_EQ(x("%F"), "comp.lang.c");
    // The name between the brackets reaches fetch unchanged, so the lower-case spelling finds
    // nothing in hdrs.
    EXPECT_EQ(x("%[message-id]|%[Message-ID]"), "|abc@x");
    hdrs["Reply-To"] = "Jane <jane@y.org>";
    // Once a Reply-To exists, it takes the place of From in both escapes.
    EXPECT_EQ(x("%t|%f"), "jane@y.org|Jane <jane@y.org>");
    reader_state().in_ng = false;
    EXPECT_EQ(x("[%a%s%f]"), "[]");
}

TEST_F(VonkInterp, SettingsAndPaths) {
    setenv("VONKTEST_SET", "fromenv", 1);
    EXPECT_EQ(x("%{VONKTEST_SET}|%{VONKTEST_UNSET-dflt}|%{VONKTEST_UNSET}"), "fromenv|dflt|");
    EXPECT_STREQ(getval("VONKTEST_UNSET", "d"), "d");
    EXPECT_EQ(getval("VONKTEST_UNSET", nullptr), nullptr);
    setenv("VONKTEST_EMPTY", "", 1);
    EXPECT_STREQ(getval("VONKTEST_EMPTY", "d"), "d"); // empty values do not count
    // The results are wrapped in std::string so that the text is compared and not the pointers.
    EXPECT_EQ(std::string(filexp("~/News")), home + "/News");
    EXPECT_EQ(std::string(filexp("~")), home);
    EXPECT_EQ(std::string(filexp("$HOME/x")), home + "/x");
    EXPECT_EQ(std::string(filexp("${HOME}/x")), home + "/x");
    EXPECT_EQ(std::string(filexp("%~/y")), home + "/y");
    // This needs a system on which the home directory of root is /root.
    EXPECT_EQ(std::string(filexp("~root/z")), "/root/z");
    testing::internal::CaptureStdout();
    EXPECT_EQ(std::string(filexp("~nosuchvonkuser/x")), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "nosuchvonkuser is an unknown user. Using default.\n");
    EXPECT_EQ(x("%X"), std::string(ruvlib_default));
    EXPECT_EQ(x("%x|%P|%W"), "/tmp|/tmp|/tmp");
    EXPECT_EQ(x("%."), home);
    EXPECT_EQ(x("%h"), home + "/.ruvhead");
    EXPECT_EQ(x("%e"), "-");
    EXPECT_EQ(x("%I"), "'" + switches().indstr + "'");
}

TEST_F(VonkInterp, OrganizationFromFile) {
    std::string org = home + "/org";
    // When NEWSORG holds a path, %o gives the first line of that file, or nothing if the file is
    // missing. Other text is used as it stands.
    std::ofstream(org) << "Example Org\nsecond line\n";
    setenv("NEWSORG", org.c_str(), 1);
    EXPECT_EQ(x("%o"), "Example Org");
    setenv("NEWSORG", "Plain Name", 1);
    EXPECT_EQ(x("%o"), "Plain Name");
    setenv("NEWSORG", (home + "/missing").c_str(), 1);
    EXPECT_EQ(x("%o"), "");
    unsetenv("NEWSORG");
}

TEST_F(VonkInterp, QuotingForTheShell) {
    reader_state().in_ng = true;
    hdrs["Subject"] = "it's a \"test\"";
    // A single quote cannot be escaped inside single quotes, so each one becomes '\'': close the
    // string, add an escaped quote, open it again. The doubled modifier on the next line escapes
    // double quotes too.
    EXPECT_EQ(x("'%'s'"), "'it'\\''s a \"test\"'");
    EXPECT_EQ(x("\"%''s\""), "\"it'\\''s a \\\"test\\\"\"");
    // inside a command escape, outside text cannot run commands
    std::string marker = home + "/pwned";
    hdrs["Subject"] =
        "x'; touch " + marker + "; echo '$(touch " + marker + ")`touch " + marker + "`";
    EXPECT_EQ(x("%`echo %s`"), hdrs["Subject"]);
    EXPECT_EQ(x("%`echo '%'s'`"), hdrs["Subject"]);
    EXPECT_FALSE(std::filesystem::exists(marker));
    // The output is "a", "b" and an empty line. The last line end is dropped and the other two
    // become blanks, which leaves one blank before the bar.
    EXPECT_EQ(x("%`printf 'a\\nb\\n\\n'`|"), "a b |");
}

TEST_F(VonkInterp, HostileHeadersStayTextInEveryQuotingState) {
    reader_state().in_ng = true;
    std::string m = home + "/pwned";
    // Between them the subjects hold command separators, both kinds of closing quote, both forms
    // of command substitution, line ends and backslashes. The marker file would appear if the
    // shell ran the touch in one of them.
    const std::string subjects[] = {
        "a b; touch " + m + "; echo c",
        "x'; touch " + m + "; echo '",
        "x\"; touch " + m + "; echo \"",
        "$(touch " + m + ")",
        "`touch " + m + "`",
        "a\ntouch " + m + "\n",
        "\\\"; touch " + m + "; #'",
        "'\"$(touch " + m + ")\"'\\",
    };
    // The command's own quoting around %s, as a template author writes it,
    // and what the output is: the Subject, the Subject split into words
    // that printf joins, or the fixed text before a comment.
    enum Output { kSubject, kWords, kOk };
    // The interpreter turns %% into a single %, so printf receives '%s' as its format. The
    // expected result depends on where the Subject lands in the command.
    struct State {
        const char* name;
        const char* templ;
        Output output;
    } states[] = {
        {"outside", "%`printf '%%s' %s`", kSubject},
        {"after a word", "%`printf '%%s' x%s`", kSubject},
        {"single quotes", "%`printf '%%s' '%s'`", kSubject},
        {"double quotes", "%`printf '%%s' \"%s\"`", kSubject},
        {"$() in double quotes", "%`printf '%%s' \"$(printf '%%s' %s)\"`", kSubject},
        {"backquotes", "%`printf '%%s' \\`printf '%%s' %s\\``", kWords},
        {"backquotes in double quotes", "%`printf '%%s' \"\\`printf '%%s' \"%s\"\\`\"`", kSubject},
        {"a nested command", "%`printf '%%s' %`printf '%%s' %s``", kSubject},
        {"a waiting backslash", "%`printf '%%s' \\\\%s`", kSubject},
        {"a comment", "%`printf '%%s' ok # %s`", kOk},
        {"the ' modifier", "%`printf '%%s' '%'s'`", kSubject},
    };
    for (const auto& subject : subjects) {
        hdrs["Subject"] = subject;
        // What the shell's output becomes: line ends as blanks, the last one gone.
        std::string want = subject;
        while (!want.empty() && want.back() == '\n')
            want.pop_back();
        for (char& c : want)
            if (c == '\n') c = ' ';
        // An unquoted substitution is split at blanks, and printf repeats '%s' for each word with
        // nothing between them. "a b; touch" therefore comes out as "ab;touch".
        std::string words = want;
        words.erase(std::remove(words.begin(), words.end(), ' '), words.end());
        for (const auto& st : states) {
            SCOPED_TRACE(std::string(st.name) + " / " + subject);
            std::string out = x(st.templ);
            // In this template a literal x is joined to the Subject, so it leads the expected
            // output.
            std::string prefix = std::string(st.name) == "after a word" ? "x" : "";
            EXPECT_EQ(out, st.output == kOk ? "ok" : prefix + (st.output == kWords ? words : want));
            EXPECT_FALSE(std::filesystem::exists(m));
            // A marker left by one combination would make the checks of all later ones fail, so it
            // is removed each time.
            std::filesystem::remove(m);
        }
    }
}

TEST_F(VonkInterp, DeepTemplatesTakeTheOverflowPath) {
    // Each of these openers starts a nested form. With 5000 of them unclosed, both functions must
    // leave with status 1 and not run out of stack. EXPECT_EXIT runs the call in a child process,
    // so the test program carries on.
    for (const char* open : {"%(", "%`", "%\""}) {
        std::string deep;
        for (int i = 0; i < 5000; ++i)
            deep += open;
        EXPECT_EXIT(x(deep.c_str()), ::testing::ExitedWithCode(1), "") << open;
        EXPECT_EXIT(skipinterp(deep.c_str(), nullptr), ::testing::ExitedWithCode(1), "") << open;
    }
    // Nesting that a template really has still works.
    std::string t = "x";
    // Each round wraps the previous template in a condition that holds, since "a" matches "a". The
    // innermost x thus has to pass through 40 levels.
    for (int i = 0; i < 40; ++i)
        t = "%(a=a?" + t + ":n)";
    EXPECT_EQ(x(t.c_str()), "x");
}

TEST_F(VonkInterp, SaverTemplatesKeepOutsideTextQuoted) {
    reader_state().in_ng = true;
    reader_state().art = 12;
    std::string marker = home + "/pwned";
    set_group("alt.x$(touch " + marker + ")");
    hdrs["From"] = "a`touch " + marker + "`'b <evil$(touch " + marker + ")@x>";
    upper.article_file = [] { return std::string("art12"); };
    reader_state().savedest = "dest";
    std::string t = dflt::MBOXSAVER;
    // The saver program is replaced by a printf that puts brackets around each argument, so the
    // output shows where one word ends and the next begins. The percent sign is doubled because
    // the template is still to be expanded.
    t.replace(0, strlen("%X/mbox.saver"), "printf '<%%s>'");
    std::string cmd = shell_interp(t.c_str(), "e");
    // The hook is global, so it is cleared right after the expansion, before an ASSERT can leave
    // the test.
    upper.article_file = nullptr;
    FILE* fp = popen(cmd.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    char out[2048] = "";
    size_t n = fread(out, 1, sizeof out - 1, fp);
    out[n] = '\0';
    pclose(fp);
    // The group name's dots become slashes, those of the marker path too
    // (the checkout may live under a path holding dots).
    std::string group_marker = marker;
    std::replace(group_marker.begin(), group_marker.end(), '.', '/');
    EXPECT_FALSE(std::filesystem::exists(marker)) << cmd;
    EXPECT_FALSE(std::filesystem::exists(group_marker)) << cmd;
    std::string o = out;
    EXPECT_NE(o.find("<alt/x$(touch " + group_marker + ")>"), std::string::npos) << o;
    // The address on the From line is the part between the angle brackets, with its substitution
    // text still unexpanded.
    EXPECT_NE(o.find("<From evil$(touch " + marker + ")@x "), std::string::npos) << o;
}

// What a shell command made from a template hands its program, word by word.
static std::string words_of(const std::string& cmd) {
    FILE* fp = popen(cmd.c_str(), "r");
    if (!fp) return "popen failed";
    std::string out;
    char b[512];
    size_t n;
    // Output may be longer than the buffer, so it is collected piece by piece until fread returns
    // nothing.
    while ((n = fread(b, 1, sizeof b, fp)) > 0)
        out.append(b, n);
    pclose(fp);
    return out;
}

TEST_F(VonkInterp, ShellTemplatesQuoteValuesButNotCommands) {
    reader_state().in_ng = true;
    reader_state().art = 7;
    set_group("alt.$(id)");
    upper.article_file = [] { return std::string("my art;x"); };
    interp_state().spool = home + "/sp ool";
    reader_state().savedest = "~/a \"b\" $HOME `x`";
    // The indent string holds a quote and a blank, the spool path a blank, and the article name a
    // separator. Each must still reach printf as one argument.
    switches().indstr = "> '";
    // every path, number and group is one word, whatever it holds
    EXPECT_EQ(words_of(shell_interp("printf '<%%s>' %A %a %c %C \"%b\" %I", "e")),
              "<" + interp_state().spool +
                  "/my art;x><7><alt/$(id)><alt.$(id)><~/a \"b\" $HOME `x`><> '>");
    // the pipe command and the extraction program are commands themselves
    reader_state().savedest = "tr a-z A-Z";
    reader_state().savefrom = 0;
    std::string art_file = home + "/art";
    std::ofstream(art_file) << "abc\n";
    upper.article_file = [] { return std::string("art"); };
    interp_state().spool = home;
    // The second argument of shell_interp lists the escapes whose values go in as command text.
    // With "b" in it, savedest runs as a command here, while the call above, given just "e",
    // passes it as plain text.
    EXPECT_EQ(words_of(shell_interp(dflt::PIPESAVER, "be")), "ABC\n");
    reader_state().extractprog = "wc -c";
    // With savefrom at 2 the article is handed over from its second byte. Of "abc" and its line
    // end, three bytes remain for wc to count.
    reader_state().savefrom = 2;
    EXPECT_EQ(words_of(shell_interp(dflt::EXSAVER, "e")), "3\n");
    // SetUp does not assign these fields, so they are put back by hand for the tests that follow.
    upper.article_file = nullptr;
    reader_state().extractprog.clear();
    reader_state().savefrom = 0;
    reader_state().savedest.clear();
    switches().indstr = ">";
}

TEST_F(VonkInterp, HeaderTemplatesGrowWithLongHeaders) {
    reader_state().in_ng = true;
    std::string refs;
    // Fifty entries of 42 characters and ten of 41 make 2510 in all, far more than the fixed
    // buffer of 512 used at the end.
    for (int i = 0; i < 60; ++i)
        refs += "<reference-number-" + std::to_string(i) + "@some.long.host.name> ";
    hdrs["references"] = refs;
    hdrs["Subject"] = std::string(3000, 's');
    hdrs["Message-ID"] = "<m@x>";
    // interp_grow returns a string as long as the expansion needs, so neither the references nor
    // the 3000-character Subject is cut.
    std::string out = interp_grow(dflt::MAILHEADER);
    EXPECT_NE(out.find("Subject: Re: " + std::string(3000, 's') + "\n"), std::string::npos);
    EXPECT_NE(out.find("References: " + refs + "\n"), std::string::npos);
    // a fixed buffer still ends the program
    EXPECT_EXIT(x("%[references]", 512), ::testing::ExitedWithCode(1), "");
}

TEST_F(VonkInterp, QuestionMarkBreaksLongLines) {
    // %? stands for a blank while the line is short and for a line end once it is long, here after
    // 80 characters.
    EXPECT_EQ(x("short%?line"), "short line");
    std::string longer(80, 'x');
    EXPECT_EQ(x((longer + "%?end").c_str()), longer + "\nend");
}

TEST_F(VonkInterp, SkipinterpSkipsNestedForms) {
    // skipinterp returns a pointer to the first stop character outside a nested form. The colon
    // inside the parentheses is passed over, as are one between backquotes and one after a
    // backslash below.
    const char* t = "%(%C=a?b:c)x:y)";
    EXPECT_STREQ(skipinterp(t, ":"), ":y)");
    EXPECT_STREQ(skipinterp("%`a:b`:z", ":"), ":z");
    EXPECT_STREQ(skipinterp("\\::q", ":"), ":q");
}

TEST_F(VonkInterp, ReferencesNormalised) {
    char out[512];
    refscpy(out, sizeof out, "<a@b>,c@d\tfoo.bar.42\n<e@f>");
    EXPECT_STREQ(out, "<a@b> <c@d> <42@foo.bar.UUCP> <e@f>");
    // Both entries need 11 characters and a NUL, one byte more than there is. The second is left
    // out whole, not cut.
    char small[11];
    refscpy(small, sizeof small, "<a@b> <c@d>");
    EXPECT_STREQ(small, "<a@b>");
}

TEST_F(VonkInterp, ReferencesDeepInAThreadKeepTheirLastEntries) {
    reader_state().in_ng = true;
    std::string refs;
    for (int i = 0; i < 60; ++i)
        refs += "<article" + std::to_string(i) + "@news.example.org> ";
    hdrs["References"] = refs;
    hdrs["Message-ID"] = "<own@x>";
    EXPECT_EQ(x("%r"), "<article59@news.example.org>");
    EXPECT_EQ(x("%R"), "<article0@news.example.org> <article58@news.example.org> "
                       "<article59@news.example.org> <own@x>");
    // Entries too long for the References of a followup give way from the
    // front: the parent stays, and no entry is cut.
    std::string big(300, 'b');
    // All four entries with their blanks would take 623 characters. Dropping the first leaves 318.
    hdrs["References"] = "<" + std::string(300, 'a') + "@x> <" + big + "@x> <p@x>";
    EXPECT_EQ(x("%R"), "<" + big + "@x> <p@x> <own@x>");
}

TEST_F(VonkInterp, InstrAndEnvironment) {
    // The third argument asks for a match that respects case. An empty pattern is found at the
    // start of a text, but not in an empty text.
    EXPECT_STREQ(instr("Hello World", "world", false), "World");
    EXPECT_EQ(instr("Hello World", "world", true), nullptr);
    EXPECT_STREQ(instr("abc", "", true), "abc");
    EXPECT_EQ(instr("", "", true), nullptr);
    export_env("VONKTEST_EXPORTED", "v1");
    EXPECT_STREQ(getenv("VONKTEST_EXPORTED"), "v1");
    // envix returns the index of a variable in environ. For an unknown name it returns the index
    // of the closing null pointer, which the loop below finds by counting.
    int ix = envix("VONKTEST_EXPORTED");
    ASSERT_NE(environ[ix], nullptr);
    EXPECT_STREQ(environ[ix], "VONKTEST_EXPORTED=v1");
    int n = 0;
    while (environ[n])
        n++;
    EXPECT_EQ(envix("VONKTEST_NEVER_SET"), n);
}

TEST_F(VonkInterp, OverflowEndsTheProgram) {
    reader_state().in_ng = true;
    hdrs["Subject"] = "01234567890123456789";
    EXPECT_EXIT(
        {
            x("%s", 10);
            fflush(stdout);
        },
        ::testing::ExitedWithCode(1), "");
    // Nine characters and the NUL fill the buffer exactly. A tenth leaves no room for the NUL and
    // ends the program with status 1.
    EXPECT_EQ(x("123456789", 10), "123456789");
    EXPECT_EXIT(x("1234567890", 10), ::testing::ExitedWithCode(1), "");
}

TEST_F(VonkInterp, ObsoleteValueFile) {
    // The lines are arrays because the function takes a writable char pointer, which a string
    // literal cannot supply. All that follows the name up to the line end is the value, blanks
    // included.
    char l1[] = "value VONKTEST_RC2 x y\n";
    ruv_rc_do_line(l1);
    EXPECT_STREQ(getval("VONKTEST_RC2", nullptr), "x y");
    testing::internal::CaptureStdout();
    char l2[] = "value\n";
    ruv_rc_do_line(l2);
    char l3[] = "value lonely\n";
    ruv_rc_do_line(l3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              ".vonkrc: value line without arguments\n"
              ".vonkrc: value line with one argument:\nvalue lonely\n");
}

} // namespace
