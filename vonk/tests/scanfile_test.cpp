// The line formats of topic, help-topic and virtual-group files, group
// patterns and the name check for files that came from outside.
#include "intrp.h"
#include "scanfile.h"
#include "scf.h"
#include "testenv.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace vonk;

namespace {

// Feeds the lines of `text` to the reader until it says stop.
template <class F> void feed(const std::string& text, F line) {
    // Each piece keeps its newline, and a last line without one is passed as it is. For "a\nb" the
    // first piece is "a\n", at becomes 2, and the rest is "b". No piece is empty, so at grows each
    // round and the loop ends.
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        std::string l = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at + 1);
        at += l.size();
        // The readers take a plain char* that they may write to, so each line goes to them as its
        // own NUL-terminated copy and the caller's text stays whole.
        std::vector<char> buf(l.begin(), l.end());
        buf.push_back('\0');
        if (!line(buf.data())) return;
    }
}

// finish() runs while stdout is still captured, so a complaint that can only be made once the
// input has ended is part of the returned text too. The entries are left in r for dump().
std::string read_topic(sg_reader& r, const std::string& text) {
    testing::internal::CaptureStdout();
    feed(text, [&](char* l) { return r.sg_do_line(l); });
    r.finish();
    return testing::internal::GetCapturedStdout();
}

// One "type|label|target" line per entry, in the order of r.ents, so a comparison with it also
// checks order and duplicates.
std::string dump(const sg_reader& r) {
    std::string s;
    for (const sg_ent& e : r.ents)
        s += std::to_string(e.type) + "|" + e.label + "|" + e.target + "\n";
    return s;
}

// The pattern has to cover the whole name: "a*b" fails on "aXbYc" because a c is left over. The
// dot is literal, so "comp.*" does not take "comp". A question mark stands for itself, and case
// counts.
TEST(VonkScanMatch, StarIsTheOnlyWildcard) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"comp.*", "comp.lang.c", true},
        {"comp.*", "comp", false},
        {"*", "", true},
        {"*.c", "comp.lang.c", true},
        {"c*l*c", "comp.lang.c", true},
        {"comp.?", "comp.a", false},
        {"Comp.*", "comp.x", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b", "aXbYc", false},
        {"alt.test", "alt.test", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scan_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// A pattern without a label is expanded against groups into type 1 entries, while a labelled one
// stays a single type 3 entry holding the pattern. "comp.* !comp.os.*" adds three groups and takes
// two away again. The next line names comp.lang.c once more, but it is listed once. "END GROUP"
// matches in any case and stops the reading, so "~/never" leaves no entry.
TEST(VonkTopicFile, EveryLineForm) {
    std::vector<std::string> groups{"comp.lang.c", "comp.os.linux", "comp.os.minix", "alt.test"};
    sg_reader r(false, "");
    r.groups = &groups;
    std::string out = read_topic(r, "# comment\n"
                                    "\n"
                                    "  \"C and friends\" comp.lang.*\n"
                                    "comp.* !comp.os.*\n"
                                    "alt.test,comp.lang.c\n"
                                    "\"Local\" :sub/top\n"
                                    "%p/other ->part\n"
                                    "->sources\n"
                                    "\"Hot\" @%p/hotlist.vonk\n"
                                    "&text notes.txt\n"
                                    "\"Notes\" &TEXTFILE  more.txt\n"
                                    "&txt notes.txt\n"
                                    "\"open quote\n"
                                    "URL:http://127.0.0.1/top\n"
                                    ">other line\n"
                                    "END GROUP\n"
                                    "~/never\n");
    // A bad line is reported and gives no entry, but reading goes on: the URL line after the open
    // quote still gets its entry. The unknown & command is shown without its ampersand.
    EXPECT_EQ(out, "Bad special group scan command: |txt notes.txt|\n"
                   "group scan: unfinished quote.  Line was:\n\"open quote\n");
    // The lead character of the target picks the type and is dropped for @ (type 4) and for the &
    // text commands (type 5), while a leading colon is kept in type 2. Without a label the target
    // serves as the label.
    EXPECT_EQ(dump(r), "3|C and friends|comp.lang.*\n"
                       "1|comp.lang.c|comp.lang.c\n"
                       "1|alt.test|alt.test\n"
                       "2|Local|:sub/top\n"
                       "2|%p/other ->part|%p/other ->part\n"
                       "2|->sources|->sources\n"
                       "4|Hot|%p/hotlist.vonk\n"
                       "5|notes.txt|notes.txt\n"
                       "5|Notes|more.txt\n"
                       "2|URL:http://127.0.0.1/top|URL:http://127.0.0.1/top\n");
}

// Patterns work in sequence on the list built so far, so the order of these calls decides the
// result. An empty pattern, or one with nothing after the exclamation mark, is reported and
// changes nothing.
TEST(VonkTopicFile, PatternErrorsAndRemoval) {
    std::vector<std::string> groups{"a.x", "a.y", "b.x"};
    sg_reader r(false, "");
    r.groups = &groups;
    testing::internal::CaptureStdout();
    r.sg_use_pattern("!a.*"); // nothing added yet: removes nothing
    r.sg_use_pattern("*");
    r.sg_use_pattern("!*.x");
    r.sg_use_pattern("a.*"); // a.x comes back, a.y stays once
    r.sg_use_pattern("");
    r.sg_use_pattern("!");
    r.finish();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\ngroup scan pattern: empty regular expression\n"
              "\ngroup scan pattern: empty expression after '!'\n");
    // "*" adds a.x, a.y and b.x, and "!*.x" leaves a.y alone. "a.*" then puts a.x back at the end,
    // which is why a.y comes first.
    EXPECT_EQ(dump(r), "1|a.y|a.y\n1|a.x|a.x\n");
}

// With a start label, entries count only from the matching ">:" line up to the next ">:" line.
// Here "/before" and "/skipped" come too early and "/after" too late. A label that never turns up
// gives a complaint and no entries, even though "/a" is a good line by itself.
TEST(VonkTopicFile, StartLabelSection) {
    sg_reader r(false, "sources");
    std::string out = read_topic(r, "\"Before\" /before\n"
                                    ">:other\n"
                                    "\"Skipped\" /skipped\n"
                                    ">:sources\n"
                                    "\"In\" /in\n"
                                    ">:next\n"
                                    "\"After\" /after\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(dump(r), "2|In|/in\n");
    sg_reader missing(false, "nope");
    EXPECT_EQ(read_topic(missing, "/a\n"), "label not found: nope\n");
    EXPECT_EQ(dump(missing), "");
}

// With the first argument true, all lines before "begin group" are dropped, so reply headers never
// become entries. If that line is missing, the whole text yields nothing but the complaint.
TEST(VonkTopicFile, FetchedFileNeedsBeginGroupAndPlainNames) {
    sg_reader none(true, "");
    EXPECT_EQ(read_topic(none, "HTTP/1.0 200 OK\n\n\"X\" /x\n"), "\"begin group\" not found.\n");
    EXPECT_EQ(dump(none), "");

    sg_reader r(true, "");
    // "Early" is dropped without a message because it stands before the begin line, which matches
    // in any case and may have more words after it. Of the names after it, %X, a leading ~/ and a
    // leading colon pass. A rejected name is reported and leaves no entry, whether it came plain,
    // after @ or after &text.
    std::string out = read_topic(r, "HTTP/1.0 200 OK\r\n"
                                    "\"Early\" /early\n"
                                    "Begin Group list\n"
                                    "\"Fine\" %X/help/top\n"
                                    "\"Home\" ~/News/top\n"
                                    "\"Rel\" :sub/top ->part\n"
                                    "\"Cmd\" /x%`rm -rf ~`\n"
                                    "\"Env\" %~/x\n"
                                    "\"Meta\" /tmp/a;b\n"
                                    "\"Dollar\" @/tmp/$HOME\n"
                                    "\"Tilde\" /a~b\n"
                                    "&text /x|y\n"
                                    "\"Pats\" comp.*\n");
    EXPECT_EQ(out, "Bad file name: /x%`rm -rf ~`\n"
                   "Bad file name: %~/x\n"
                   "Bad file name: /tmp/a;b\n"
                   "Bad file name: /tmp/$HOME\n"
                   "Bad file name: /a~b\n"
                   "Bad file name: /x|y\n");
    EXPECT_EQ(dump(r), "2|Fine|%X/help/top\n"
                       "2|Home|~/News/top\n"
                       "2|Rel|:sub/top ->part\n"
                       "3|Pats|comp.*\n");
}

TEST(VonkTopicFile, LongLinesAreSplit) {
    zarntest::ScratchDir dir("vonk-scanfile");
    std::string path = dir / "top";
    // The stream is a temporary, so it is closed and its data written by the end of this
    // statement, before the file is read back.
    std::ofstream(path) << std::string(2500, 'a') << "\nlast\n";
    std::vector<size_t> lengths;
    EXPECT_TRUE(scan_read_lines(path.c_str(), [&](char* l) {
        lengths.push_back(strlen(l));
        return true;
    }));
    // The long line has 2501 bytes with its newline: two pieces of 1019 make 2038, and 463 remain.
    // The newline is counted in the last piece, as it is in the 5 of "last". A callback may
    // therefore get a piece that does not end in a newline.
    EXPECT_EQ(lengths, (std::vector<size_t>{1019, 1019, 463, 5}));
    EXPECT_FALSE(scan_read_lines((dir / "missing").c_str(), [](char*) { return true; }));
}

TEST(VonkScanName, OutsideNamesExpandOnlyHomeAndDirectories) {
    std::string home = vonktest::fresh_home("scanname");
    // homedir sits in state shared by the whole process, so a value from an earlier test would
    // outlive it. It is emptied before intrp_init because the paths below must come out under the
    // new home.
    interp_state().homedir.clear();
    scf_reset();
    char scratch[1024];
    intrp_init(scratch);
    std::string path;
    EXPECT_TRUE(scan_filexp("~/x", true, path));
    EXPECT_EQ(path, home + "/x");
    EXPECT_TRUE(scan_filexp("%X/help/top", true, path));
    // The expected path is built from filexp's own answer for %X, so the test does not depend on
    // where that directory is.
    EXPECT_EQ(path, std::string(filexp("%X")) + "/help/top");
    // Each name breaks the rule in another way: command, header and variable escapes, a blank,
    // another user's home, a backslash, a lone percent sign, a wildcard. The second argument is
    // what turns the check on; with false, "$HOME/x" expands below.
    for (const char* bad :
         {"%`id`", "%[subject]", "%{HOME}", "$HOME/x", "a b", "~root/x", "x\\n", "%", "/a*"})
        EXPECT_FALSE(scan_filexp(bad, true, path)) << bad;
    // the user's own files keep every escape
    EXPECT_TRUE(scan_filexp("$HOME/x", false, path));
    EXPECT_EQ(path, home + "/x");
}

// Unquoted lines starting with / or ~ use the same text as description and file, while unquoted
// plain words are dropped silently. A quoted description with no name after it still makes a type
// 1 entry, with an empty file.
TEST(VonkHelpTopic, LineForms) {
    std::vector<sh_ent> ents;
    testing::internal::CaptureStdout();
    feed("# comment\n"
         "\"Reading news\" reading\n"
         "  \"More topics\" :more/top\n"
         "/abs/top\n"
         "~/mine\n"
         "plain words without description\n"
         "\n"
         "\"Empty name\"\n"
         "\"broken\n",
         [&](char* l) {
             sh_do_line(l, ents);
             return true;
         });
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "help scan: unfinished quote.  Line was:\n\"broken\n");
    std::string s;
    for (const sh_ent& e : ents)
        s += std::to_string(e.type) + "|" + e.desc + "|" + e.file + "\n";
    EXPECT_EQ(s, "1|Reading news|reading\n"
                 "2|More topics|:more/top\n"
                 "2|/abs/top|/abs/top\n"
                 "2|~/mine|~/mine\n"
                 "1|Empty name|\n");
}

// One reader goes through the whole table, so the order of the rows matters. "+12" gives nothing
// before "begin virtual", and "+7" gives nothing after "--" until a second begin line opens a new
// section.
TEST(VonkVirtualFile, LineTable) {
    sv_reader r;
    struct Case {
        const char* line;
        sv_line::Kind kind;
        const char* arg;
        long number;
        const char* out;
    } cases[] = {
        {"+12 before begin", sv_line::none, "", 0, ""},
        {"begin virtual", sv_line::none, "", 0, ""},
        {"# note", sv_line::none, "", 0, ""},
        {"", sv_line::none, "", 0, ""},
        {"\"Subject\" +42", sv_line::add_number, "", 42, ""},
        {"+0", sv_line::none, "", 0, ""},
        {"+<a@B.example> rest", sv_line::add_msgid, "<a@B.example>", 0, ""},
        {"+comp.*, alt.test", sv_line::add_groups, "comp.*, alt.test", 0, ""},
        {"- \t<x@y>", sv_line::remove_id, "<x@y>", 0, ""},
        {"-comp.os.*", sv_line::remove_groups, "comp.os.*", 0, ""},
        {"score min 10", sv_line::score_min, "", 10, ""},
        {"score max -5", sv_line::score_max, "", -5, ""},
        {"score", sv_line::none, "", 0,
         "virtual scan: empty line after score.\n...line was |score|\n"},
        {"score mid 3", sv_line::none, "", 0,
         "virtual scan: score command error.\n...line was |score mid 3|\n"},
        {"score min", sv_line::none, "", 0,
         "virtual scan: score error.\n...line was |score min|\n"},
        {"group alt.test", sv_line::group, "alt.test", 0, ""},
        {"group", sv_line::none, "", 0,
         "virtual scan: empty line after group.\n...line was |group|\n"},
        {"include %p/more", sv_line::include, "%p/more", 0, ""},
        {"include", sv_line::none, "", 0,
         "virtual scan: empty line after include.\n...line was |include|\n"},
        {"filter unread+read", sv_line::filter_all, "", 0, ""},
        {"filter unread", sv_line::filter_unread, "", 0, ""},
        {"filter all", sv_line::none, "", 0,
         "virtual scan: filter command error.\n...line was |filter all|\n"},
        {"filter", sv_line::none, "", 0,
         "virtual scan: empty line after filter.\n...line was |filter|\n"},
        {"display noauthor", sv_line::display_noauthor, "", 0, ""},
        {"display author", sv_line::display_author, "", 0, ""},
        {"display nogroup", sv_line::display_nogroup, "", 0, ""},
        {"display group", sv_line::display_group, "", 0, ""},
        {"display unread", sv_line::display_unread, "", 0, ""},
        {"display colour", sv_line::none, "", 0,
         "virtual scan: display command error.\n...line was |display colour|\n"},
        {"Score min 1", sv_line::none, "", 0, ""},
        {"\"open", sv_line::none, "", 0, "virtual scan: unfinished quote.  Line was:\n\"open\n"},
        {"--", sv_line::end_section, "", 0, ""},
        {"+7 after the section", sv_line::none, "", 0, ""},
        {"begin virtual again", sv_line::none, "", 0, ""},
        {"+7", sv_line::add_number, "", 7, ""},
        {"end virtual", sv_line::end_section, "", 0, ""},
        {"+8", sv_line::none, "", 0, ""},
    };
    for (const Case& c : cases) {
        std::string line = std::string(c.line) + "\n";
        testing::internal::CaptureStdout();
        sv_line got = r.sv_do_line(line.data());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.line;
        EXPECT_EQ(got.kind, c.kind) << c.line;
        // Only the field that belongs to the kind is compared: number for these three, arg for the
        // others, neither for none. The label and the off flag are not in the table and are
        // checked with a second reader below.
        if (got.kind == sv_line::add_number || got.kind == sv_line::score_min ||
            got.kind == sv_line::score_max) {
            EXPECT_EQ(got.number, c.number) << c.line;
        } else if (got.kind != sv_line::none) {
            EXPECT_EQ(got.arg, c.arg) << c.line;
        }
    }
    EXPECT_TRUE(r.begin_found);

    // A new reader is needed, since the first has passed "end virtual" and ignores what follows.
    sv_reader off;
    char begin[] = "begin virtual\n", line[] = "\"Subj\" score max off\n";
    off.sv_do_line(begin);
    sv_line got = off.sv_do_line(line);
    EXPECT_EQ(got.kind, sv_line::score_max);
    EXPECT_TRUE(got.off);
    EXPECT_EQ(got.desc, "Subj");
}

// A refused include comes back as bad_name and not as none, so a caller can tell it from a blank
// or comment line. A URL passes along with plain names.
TEST(VonkVirtualFile, OutsideIncludesArePlainNames) {
    sv_reader r;
    r.from_outside = true;
    char begin[] = "begin virtual\n";
    r.sv_do_line(begin);
    char bad[] = "include /x/%`id`\n", ok[] = "include %p/more\n",
         url[] = "include URL:http://h/x\n";
    testing::internal::CaptureStdout();
    EXPECT_EQ(r.sv_do_line(bad).kind, sv_line::bad_name);
    EXPECT_EQ(r.sv_do_line(ok).kind, sv_line::include);
    EXPECT_EQ(r.sv_do_line(url).kind, sv_line::include);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bad file name: /x/%`id`\n");
}

// A run of blanks, tabs and commas counts as one separator, also at either end, so no empty word
// comes out.
TEST(VonkScanWords, BlanksAndCommas) {
    EXPECT_EQ(scan_words(" a.*,b  c,,\td "), (std::vector<std::string>{"a.*", "b", "c", "d"}));
    EXPECT_TRUE(scan_words(" , ").empty());
}

} // namespace

namespace {

// Every topic of the shipped help tree leads to a file that exists, and the
// shipped topic files read without a complaint.
void walk_help(const std::string& file, int depth, int& texts) {
    // Topic files may lead to each other in a circle; the depth limit turns that into a failure
    // instead of endless recursion. A fatal assertion needs a function returning void, so the
    // count of texts goes out through a reference.
    ASSERT_LT(depth, 4) << file;
    std::vector<sh_ent> ents;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(scan_read_lines(file.c_str(), [&](char* l) {
        sh_do_line(l, ents);
        return true;
    })) << file;
    // The capture has to end here, before the recursion below, because googletest allows just one
    // stdout capture at a time.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << file;
    EXPECT_FALSE(ents.empty()) << file;
    std::string dir = file.substr(0, file.rfind('/'));
    for (const sh_ent& e : ents) {
        if (e.type == 1) {
            EXPECT_TRUE(std::ifstream(dir + "/" + e.file).good()) << e.file;
            texts++;
        } else {
            // Names are relative to the directory of the file that lists them, and the colon is
            // cut off: ":more/top" in "help/top" leads to "help/more/top".
            ASSERT_EQ(e.file[0], ':') << e.file;
            walk_help(dir + "/" + e.file.substr(1), depth + 1, texts);
        }
    }
}

TEST(VonkShippedFiles, HelpTreeAndTopicFiles) {
    int texts = 0;
    walk_help(std::string(VONK_LIB_SOURCE) + "/help/top", 0, texts);
    EXPECT_GE(texts, 5);
    std::vector<std::string> groups{"alt.test", "comp.lang.c", "local.chat"};
    for (const char* name : {"default_topic", "hier_groups"}) {
        sg_reader r(false, "");
        r.groups = &groups;
        testing::internal::CaptureStdout();
        scan_read_lines((std::string(VONK_LIB_SOURCE) + "/" + name).c_str(),
                        [&](char* l) { return r.sg_do_line(l); });
        r.finish();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << name;
        // The result of scan_read_lines is not looked at above, so this count is also what catches
        // a file that could not be read.
        EXPECT_GE(r.ents.size(), 3u) << name;
    }
    // the section of hier_groups lists what no hierarchy entry covers
    sg_reader other(false, "other");
    other.groups = &groups;
    scan_read_lines((std::string(VONK_LIB_SOURCE) + "/hier_groups").c_str(),
                    [&](char* l) { return other.sg_do_line(l); });
    other.finish();
    // alt.test and comp.lang.c have to be taken out by the section's patterns, leaving local.chat.
    // The fatal check keeps the index below from reaching into an empty list.
    ASSERT_EQ(other.ents.size(), 1u);
    EXPECT_EQ(other.ents[0].target, "local.chat");
}

} // namespace
