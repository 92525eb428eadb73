// The set-up program: its words for each option set, one word per argument
// through PATH without a shell, and the two warnings.
#include "tvprep.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// Filled by collect() while it is the installed message handler; SetUp empties it, so a test
// compares just its own messages.
QStringList warnings;

// The message type is ignored, so any stray debug output would also break the exact comparisons
// below.
void collect(QtMsgType, const QMessageLogContext&, const QString& text) {
    warnings << text;
}

using Words = std::vector<std::string>;

// A depth or shift of 0 leaves its option out: 16 and 0 give "-b 16" without "-s". A negative
// shift is passed on with its sign.
TEST(TvprepArguments, WordsForEachOptionSet) {
    struct Case {
        int bpp, shift;
        Words words;
    } cases[] = {
        {0, 0, {"-q", "-l", "/dev/video0"}},
        {16, 0, {"-q", "-l", "/dev/video0", "-b", "16"}},
        {0, -12, {"-q", "-l", "/dev/video0", "-s", "-12"}},
        {32, 8192, {"-q", "-l", "/dev/video0", "-b", "32", "-s", "8192"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tvprepArguments("/dev/video0", c.bpp, c.shift), c.words)
            << c.bpp << " " << c.shift;
}

class RunTvprep : public testing::Test {
  protected:
    void SetUp() override {
        warnings.clear();
        qInstallMessageHandler(collect);
        // getenv gives null for an unset PATH, which a std::string must not be built from.
        const char* p = std::getenv("PATH");
        oldPath = p ? p : "";
        // The scratch directory comes first, so the script made by recorder() is found before an
        // installed tvprep.
        setenv("PATH", (dir.path().toStdString() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        qInstallMessageHandler(nullptr);
    }
    // A tvprep first on PATH that records one argument a line.
    void recorder(const char* tail) {
        QFile f(dir.path() + "/tvprep");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '") +
                QFile::encodeName(dir.path()) + "/words'\n" + tail + "\n");
        // Closed before it is run: the text must be flushed, and Linux refuses to execute a file
        // still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A record that was never written reads as empty and fails the comparison.
    QByteArray words() {
        QFile f(dir.path() + "/words");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    std::string oldPath;
};

TEST_F(RunTvprep, ShellWordsInTheDeviceNameReachItAsOneArgument) {
    recorder("exit 0");
    EXPECT_EQ(runTvprep(tvprepArguments("/dev/my video;touch x", 15, 3)), TvprepOutcome::Ran);
    EXPECT_EQ(words(), "-q\n-l\n/dev/my video;touch x\n-b\n15\n-s\n3\n");
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.path() + "/x"));
}

TEST_F(RunTvprep, ExitStatusOrSignalIsTrouble) {
    // The tail runs after the arguments are recorded, so words() can be checked even when the
    // script kills itself.
    for (const char* tail : {"exit 3", "kill -9 $$"}) {
        warnings.clear();
        recorder(tail);
        EXPECT_EQ(runTvprep(tvprepArguments("/dev/video0", 0, 0)), TvprepOutcome::Trouble) << tail;
        EXPECT_EQ(words(), "-q\n-l\n/dev/video0\n");
        EXPECT_EQ(warnings,
                  QStringList{"ravtel: tvprep had some trouble, trying to continue anyway.\n"});
    }
}

// The second argument replaces the program name with one that PATH cannot resolve; this outcome
// differs from a program that ran and failed.
TEST_F(RunTvprep, MissingProgramIsWarnedAndStartUpGoesOn) {
    EXPECT_EQ(runTvprep(tvprepArguments("/dev/video0", 0, 0), "ravtel-no-such-tvprep"),
              TvprepOutcome::NotStarted);
    EXPECT_EQ(warnings, QStringList{"ravtel: could'nt start tvprep!\n"});
}

} // namespace
