// The command line: word splitting, the value readers, and the help and
// version texts.
#include "parsecl.h"
#include "ravtelOptions.h"

#include <QStringList>
#include <QtGlobal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/utsname.h>
#include <vector>

namespace {

// Filled by collect() and emptied whenever a line is built, so a test has to check the warnings of
// one line before it builds the next.
QStringList warnings;

// Stands in for Qt's own output while a line is alive, and keeps messages of every type.
void collect(QtMsgType, const QMessageLogContext&, const QString& text) {
    warnings << text;
}

// A parsed command line of the viewer; the words stay alive with it.
struct line {
    // The members are built in this order and need it: argv points into the strings of words, and
    // p is given argv. A copied line would still point into the words of the original.
    std::vector<std::string> words;
    std::vector<char*> argv;
    parsecl p;
    explicit line(std::vector<std::string> w)
        : words((w.insert(w.begin(), "ravtel"), w)), argv(pointers(words)),
          p(static_cast<int>(words.size()), argv.data()) {
        // Emptied and redirected before the options are added, so that warnings from adding and
        // parsing are both caught.
        warnings.clear();
        qInstallMessageHandler(collect);
        addRavtelOptions(p);
        p.parse();
    }
    ~line() { qInstallMessageHandler(nullptr); }
    // Takes the words by reference because the pointers must refer to the caller's strings. The
    // closing null follows the C convention for argv and is not part of the count passed to the
    // parser.
    static std::vector<char*> pointers(std::vector<std::string>& w) {
        std::vector<char*> v;
        for (auto& s : w)
            v.push_back(s.data());
        v.push_back(nullptr);
        return v;
    }
};

const char usage[] =
    "usage: Ravtel [options]\n"
    "options:\n"
    "  -b  --bpp=n               color depth of the display is n (n=8,15,16,24,32)\n"
    "  -p  --palette=n           set palette of display (see help for details)\n"
    "  -s  --shift=<value>       shift frame buffer (image) by <value> bytes\n"
    "  -r  --refresh=<value>     0: never, 1: smart, 3: clean\n"
    "  -l  --device=<file>       use <file> as video4linux device\n"
    "  -c  --capture=[on|off]    force capture mode to be on or off\n"
    "  -x  --no_vme              disable XFree extentions (VidMode Extension)\n"
    "  -h  --help                print this text\n"
    "  -v  --version             print the version\n";

// Built from uname() because the system name, machine and release differ from host to host.
std::string banner() {
    utsname u{};
    uname(&u);
    return std::string("This is Ravtel 0.7.4, running on ") + u.sysname + "/" + u.machine + " (" +
           u.release + ")\n\n";
}

// A value may follow an equals sign or come as the next word, after the short or the long form.
// When an option is repeated the first one wins, so 16 beats the later 24, and unknown words are
// passed over without a warning.
TEST(Parsecl, NumbersInEveryForm) {
    for (auto words : std::vector<std::vector<std::string>>{{"--bpp=16"},
                                                            {"--bpp", "16"},
                                                            {"-b=16"},
                                                            {"-b", "16"},
                                                            {"-b", "16", "--bpp", "24"},
                                                            {"unknown", "-b", "16"}}) {
        line l(words);
        EXPECT_EQ(l.p.getInt(optBpp, 0), 16) << words[0];
        EXPECT_TRUE(warnings.isEmpty());
    }
    line none({});
    EXPECT_TRUE(none.p.words().isEmpty());
    EXPECT_EQ(none.p.getInt(optRefresh, 3), 3);
    EXPECT_EQ(none.p.getString(optDevice, "/dev/video"), "/dev/video");
    // An id that was never added gives the default too.
    EXPECT_EQ(none.p.getInt(99, 42), 42);
}

TEST(Parsecl, BadOrMissingValuesKeepTheDefault) {
    line bad({"--bpp", "sixteen"});
    EXPECT_EQ(bad.p.getInt(optBpp, 0), 0);
    EXPECT_EQ(warnings, QStringList{"parsecl: bad option for -b,  --bpp: sixteen"});
    // A number missing at the end of the line counts as a bad, empty value: the default stays and
    // a warning appears. A missing text value differs, since --device alone gives an empty string
    // and not the default.
    line last({"-l", "/dev/x", "-s"});
    EXPECT_EQ(last.p.getInt(optShift, 0), 0);
    EXPECT_EQ(warnings, QStringList{"parsecl: bad option for -s,  --shift: "});
    EXPECT_EQ(last.p.getString(optDevice, "d"), "/dev/x");
    line text({"--device"});
    EXPECT_EQ(text.p.getString(optDevice, "d"), "");
}

// The word on turns the default round, and anything else returns it: with -c on, isOn gives true
// for false and false for true. captureOption() does tell off from an unusable word: off gives 0,
// while maybe or no word keeps the stored value.
TEST(Parsecl, OnOffAndPresence) {
    struct {
        std::vector<std::string> words;
        bool isOn;   // isOn with default false
        int capture; // captureOption with stored 1
    } cases[] = {{{"-c", "on"}, true, 1},
                 {{"--capture", "off"}, false, 0},
                 {{"--capture=off", "-x"}, false, 0},
                 {{"-c", "maybe"}, false, 1},
                 {{"-c"}, false, 1},
                 {{}, false, 1}};
    for (auto& c : cases) {
        line l(c.words);
        EXPECT_EQ(l.p.isOn(optCapture, false), c.isOn);
        EXPECT_EQ(l.p.isOn(optCapture, true), !c.isOn);
        EXPECT_EQ(captureOption(l.p, 1), c.capture);
    }
    line stored0({"-c", "on"});
    EXPECT_EQ(captureOption(stored0.p, 0), 1);
    for (auto w : {"-x", "--no_vme"}) {
        line l({"-b", "8", w});
        // Presence turns the default round as well, so true becomes false when the option is
        // given.
        EXPECT_TRUE(l.p.isSet(optNoVme, false));
        EXPECT_FALSE(l.p.isSet(optNoVme, true));
    }
    line absent({"-b", "8"});
    EXPECT_FALSE(absent.p.isSet(optNoVme, false));
}

// A second option with a used id is refused with a warning that names both long forms. The usage
// text is compared as well, to show that nothing of the refused option stays behind.
TEST(Parsecl, DuplicateIdKeepsTheFirst) {
    line l({"--bpp", "8"});
    EXPECT_FALSE(l.p.addOption(optBpp, "-q", "--quux", "", "x"));
    EXPECT_EQ(warnings, QStringList{"parsecl: id must be unique! 2, --bpp == --quux"});
    EXPECT_EQ(l.p.getInt(optBpp, 0), 8);
    EXPECT_EQ(l.p.usage().toStdString(), usage);
}

// These options end the process while the line is being parsed, so each case runs in a child
// process whose whole stderr is compared. The threadsafe style starts the test program anew
// instead of only forking it.
TEST(ParseclDeathTest, HelpAndVersion) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(line({"-h"}), testing::ExitedWithCode(0), testing::Eq(banner() + usage));
    EXPECT_EXIT(line({"--version"}), testing::ExitedWithCode(0), testing::Eq(banner()));
    // The exit waits until all words are read: help comes first, and the later -v still adds a
    // second banner.
    EXPECT_EXIT(line({"--help", "-b", "8", "-v"}), testing::ExitedWithCode(0),
                testing::Eq(banner() + usage + banner()));
}

} // namespace
