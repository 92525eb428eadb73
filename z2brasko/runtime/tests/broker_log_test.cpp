// The broker, the level functions and the logger.
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RuntimeTestSupport.h"
#include "Z2Log.h"
#include "Z2Logger.h"

namespace {
// A built-in test server and client, registered like every creator.
class TestCreator : public Z2ComponentCreator {
  public:
    // The kind is fixed here and reported by isServerCreator, by which the broker tells servers
    // from clients.
    TestCreator(bool server, const char* name)
        : Z2ComponentCreator(0), server_(server), name_(name) {}
    Z2Component* create(const char* name) override {
        // The parameter hides nothing of the member name_; comparing with a std::string compares
        // the characters, not the pointers.
        return name_ == name ? new RecordingServer(name) : nullptr;
    }
    bool isServerCreator() override { return server_; }

  private:
    bool server_;
    std::string name_;
};
TestCreator onlyServer(true, "t_only_server");
TestCreator onlyClient(false, "t_only_client");

// Sets a variable for the length of a scope, or unsets it when v is null, and afterwards restores
// the earlier value or its absence.
struct EnvGuard {
    EnvGuard(const char* n, const char* v) : name(n) {
        const char* old = getenv(n);
        had = old != nullptr;
        // Copied before setenv runs, because the text getenv points to may change or go away with
        // the next change of the environment.
        if (had) previous = old;
        if (v)
            setenv(n, v, 1);
        else
            unsetenv(n);
    }
    ~EnvGuard() {
        if (had)
            setenv(name.c_str(), previous.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::string name, previous;
    // Tells a variable that was unset from one that was set to an empty string.
    bool had = false;
};
} // namespace

TEST(Broker, LevelsAndDefaultLevel) {
    // Also undoes the setenv calls further down, since the guard restores the variable however
    // often it was changed.
    EnvGuard g("Z2LEVEL", nullptr);
    ASSERT_EQ(numberOfLevels(), 7);
    EXPECT_STREQ(levelDirectory(0), "/floppy");
    EXPECT_STREQ(levelDirectory(2), "/usr/local/lib/Zarn2");
    EXPECT_STREQ(levelDirectory(6), "/lib/Zarn2");
    EXPECT_EQ(defaultLevel(), 4);
    EXPECT_EQ(componentLevel(), 4);
    EXPECT_EQ(levelPath(1, "clients/x"), "/z2update/clients/x");
    // The number is read from the front: blanks are skipped and reading stops at the first other
    // character, so "  -3x" gives -3 and "abc" gives 0. A negative level is passed on as it is.
    struct {
        const char* text;
        int level;
    } cases[] = {{"2", 2}, {"  -3x", -3}, {"abc", 0}, {"6", 6}};
    for (auto& c : cases) {
        setenv("Z2LEVEL", c.text, 1);
        EXPECT_EQ(componentLevel(), c.level) << c.text;
    }
}

TEST(Broker, KindsAndCurrentLevel) {
    EnvGuard g("Z2LEVEL", nullptr);
    std::unique_ptr<Z2Component> s(createServer("t_only_server"));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isServer());
    // The name is known, but a creator of the other kind does not count.
    EXPECT_EQ(createClient("t_only_server"), nullptr);
    EXPECT_EQ(createServer("t_only_client"), nullptr);
    // With both flags true either kind will do, so the client is found.
    std::unique_ptr<Z2Component> either(createComponent("t_only_client", true, true));
    EXPECT_TRUE(either);
    // Outside 0..6 no built-in answers.
    setenv("Z2LEVEL", "9", 1);
    EXPECT_EQ(createServer("t_only_server"), nullptr);
    // Level 0 is the lower edge of the range and still has the built-ins.
    setenv("Z2LEVEL", "0", 1);
    std::unique_ptr<Z2Component> atZero(createServer("logger"));
    EXPECT_TRUE(atZero);
}

TEST(Broker, BuiltinNames) {
    EnvGuard g("Z2LEVEL", nullptr);
    struct {
        const char* name;
        bool server;
        const char* reported;
    } cases[] = {
        {"logger", true, "logger"},        {"cat", true, "cat"},  {"stdio", false, "stdio"},
        {"stderr", false, "stderr"},       {"wfm", false, "wfm"}, {"scr", true, "scr"},
        {"translator", true, "translator"}};
    for (auto& c : cases) {
        std::unique_ptr<Z2Component> comp(createComponent(c.name, true, true));
        ASSERT_TRUE(comp) << c.name;
        EXPECT_EQ(comp->isServer(), c.server) << c.name;
        EXPECT_EQ(comp->name(), c.reported);
    }
    // A bare name never resolves to a file of the working directory.
    TempDir d;
    // The old directory is kept because the working directory belongs to the whole process and
    // later tests depend on it.
    char old[4096];
    ASSERT_TRUE(getcwd(old, sizeof old));
    ASSERT_EQ(chdir(d.path.c_str()), 0);
    // Two script files in the working directory, one with the name of a built-in and one without.
    writeFile("wfm", "#!/bin/z2gf\n{ return 1; }\n");
    writeFile("mine", "#!/bin/z2gf\n{ return 1; }\n");
    std::unique_ptr<Z2Component> wfm(createClient("wfm"));
    EXPECT_EQ(wfm->name(), "wfm");
    EXPECT_EQ(dynamic_cast<RecordingServer*>(wfm.get()), nullptr);
    EXPECT_EQ(createClient("mine"), nullptr);
    // A slash makes the name a path, so the script is loaded. Its component is then called "mine",
    // without the directory.
    std::unique_ptr<Z2Component> byPath(createClient("./mine"));
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath->name(), "mine");
    // Leaves the temporary directory before d removes it.
    EXPECT_EQ(chdir(old), 0);
}

// Runs in a private root with a fresh /lib/Zarn2 (the z2runtime_private_root
// test), where it may make component files in the level directory.
TEST(Broker, ComponentPathNeedsOthersExecute) {
    if (!getenv("ZARN_PRIVATE_ROOT")) GTEST_SKIP() << "runs in a private root only";
    int level = defaultLevel();
    std::string dir = levelPath(level, "servers");
    // Fails if the directory is already there, so the test needs a fresh root for each run.
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0) << dir;
    // Only the execute bit for others decides: 0701 has it and is found, while 0750 lacks it
    // although owner and group may execute.
    struct Case {
        const char* name;
        mode_t mode;
        bool found;
    } cases[] = {
        {"everyone", 0755, true},
        {"others-x-only", 0701, true},
        {"owner-group", 0750, false},
        {"not-executable", 0644, false},
    };
    for (const Case& c : cases) {
        std::string path = dir + "/" + c.name;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << path;
        close(fd);
        // The mode is set by chmod because open would cut it by the umask: with 027, 0755 would
        // become 0750 and the case would turn round.
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        EXPECT_EQ(componentPath(c.name, true, level), c.found ? path : "") << c.name;
        // The same name asked for as a client must not find a file in the servers directory.
        EXPECT_EQ(componentPath(c.name, false, level), "") << c.name << " is no client";
    }
    // Mode 0755 gives a directory the execute bit for others too, so the bit alone must not make
    // it a component.
    ASSERT_EQ(mkdir((dir + "/a-directory").c_str(), 0755), 0);
    EXPECT_EQ(componentPath("a-directory", true, level), "");
    EXPECT_EQ(componentPath("missing", true, level), "");
}

TEST(Broker, StubOperationsLogInternalErrors) {
    LogCatcher log;
    // Overrides neither evaluate nor doActualWork, so both calls reach the stubs of the base
    // class, which log and return a null handle.
    struct Bare : Z2Component {
        bool isServer() override { return true; }
        std::string name() override { return "bare"; }
    } bare;
    EXPECT_TRUE(bare.evaluate(ZSLVoid()).isNull());
    EXPECT_TRUE(bare.doActualWork(nullptr).isNull());
    EXPECT_TRUE(
        log.contains("<5> libz2[3] component bare: stub function Z2Component::evaluate() called"));
    EXPECT_TRUE(log.contains(
        "<5> libz2[4] component bare: stub function Z2Component::doActualWork() called"));
}

class LoggerTest : public ::testing::Test {
  protected:
    // Clears settings of the caller's environment that would change which entries are written or
    // when the log is rotated.
    void SetUp() override {
        file = dir.path + "/log";
        unsetenv("Z2DEBUG");
        unsetenv("Z2MAXLOGSIZE");
        unsetenv("Z2MAXLOGNUM");
    }
    void TearDown() override {
        unsetenv("Z2DEBUG");
        unsetenv("Z2MAXLOGSIZE");
        unsetenv("Z2MAXLOGNUM");
        // A logger made in a test body is already destroyed here; the current logger must not go
        // on pointing to it when the next test logs.
        setCurrentLogger(nullptr);
    }
    // Sets the log file the way a command line would. The count 3 leaves out the closing null
    // pointer, and f ends with this function, so the path has to be copied by the logger.
    std::unique_ptr<Z2LoggerComponent> makeLogger() {
        auto logger = std::make_unique<Z2LoggerComponent>();
        std::string f = file;
        char* argv[] = {const_cast<char*>("logger"), const_cast<char*>("-f"), f.data(), nullptr};
        logger->setServerOptions(3, argv);
        return logger;
    }
    TempDir dir;
    std::string file;
};

TEST_F(LoggerTest, LineFormatAndDebugFilter) {
    auto logger = makeLogger();
    setCurrentLogger(logger.get());
    // Level 0 is the debug level: it is dropped while Z2DEBUG is unset.
    logMessage(0, "libz2", 666, "hidden");
    logMessage(3, "scr", 2, "Can't find component %s", "x");
    // 4294967296 is 2 to the power of 32, so the number must be kept in more than 32 bits. Host,
    // component and process number come from the term, not from this process.
    logger->evaluate(parseValue("(Log(1, 4294967296, \"host\", \"comp\", 77, \"two\nlines\"))"));
    // An empty value is enough: being set is what counts.
    setenv("Z2DEBUG", "", 1);
    logMessage(0, "libz2", 666, "shown");
    std::string text = readFile(file);
    EXPECT_EQ(text.find("hidden"), std::string::npos);
    EXPECT_NE(text.find("shown"), std::string::npos);
    char host[1024];
    gethostname(host, sizeof host);
    // Entries made through logMessage carry the host name and process number of the running
    // process, so the expected text is built from them.
    std::string expected = std::string(" <3> ") + host + "(" + std::to_string(getpid()) +
                           "):scr[2] Can't find component x\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_NE(text.find(" <1> host(77):comp[4294967296] two\nlines\n"), std::string::npos);
    // "YYYY-MM-DD HH:MM:SS " before every entry.
    ASSERT_GE(text.size(), 20u);
    EXPECT_EQ(text[4], '-');
    EXPECT_EQ(text[10], ' ');
    EXPECT_EQ(text[13], ':');
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The log is readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A Log term of another shape is not the logger's: it is evaluated on.
    EXPECT_TRUE(logger->evaluate(parseValue("(1 + 2)"))->isInteger());
}

TEST_F(LoggerTest, RotationKeepsNumberedCopies) {
    // With a limit of 0 bytes, every log that holds something is over the limit.
    setenv("Z2MAXLOGSIZE", "0", 1);
    // The number includes the current log, so 3 means the log itself, "-1" and "-2".
    setenv("Z2MAXLOGNUM", "3", 1);
    auto logger = makeLogger();
    setCurrentLogger(logger.get());
    // After entry 4 the log holds 4, "-1" holds 3 and "-2" holds 2; entry 1 has been dropped.
    for (int i = 1; i <= 4; ++i)
        logMessage(2, "t", i, "entry %d", i);
    // Each entry found a non-empty log and rotated it; two copies are kept.
    EXPECT_NE(readFile(file).find("entry 4"), std::string::npos);
    EXPECT_NE(readFile(file + "-1").find("entry 3"), std::string::npos);
    EXPECT_NE(readFile(file + "-2").find("entry 2"), std::string::npos);
    EXPECT_NE(access((file + "-2").c_str(), F_OK), -1);
    EXPECT_EQ(access((file + "-3").c_str(), F_OK), -1);
}

TEST_F(LoggerTest, SizeLimitIsExclusive) {
    // The value counts units of 1024 bytes, so 2 gives 2048.
    setenv("Z2MAXLOGSIZE", "2", 1);
    ZSLLoggerInterpreter interpreter(file);
    EXPECT_EQ(interpreter.maxFileSize(), 2048);
    // A file of exactly 2048 bytes stays; one more byte, 2049, moves it to "-1".
    writeFile(file, std::string(2048, 'x'));
    interpreter.rotateLogFile(file);
    EXPECT_EQ(access((file + "-1").c_str(), F_OK), -1);
    writeFile(file, std::string(2049, 'x'));
    interpreter.rotateLogFile(file);
    EXPECT_EQ(access((file + "-1").c_str(), F_OK), 0);
    // A value too large for any integer type must not wrap round to a negative or zero limit.
    setenv("Z2MAXLOGSIZE", "99999999999999999999", 1);
    ZSLLoggerInterpreter huge(file);
    EXPECT_GT(huge.maxFileSize(), 0);
    setenv("Z2MAXLOGNUM", "1", 1);
    ZSLLoggerInterpreter one(file);
    writeFile(file, std::string(3000, 'y'));
    // The limit is now 1024 bytes, so the file of 3000 is due for rotation. Z2MAXLOGNUM is still
    // 1, and one copy is kept even so.
    setenv("Z2MAXLOGSIZE", "1", 1);
    ZSLLoggerInterpreter small(file);
    // Removes the copy of the earlier rotation; otherwise the last check would pass without a new
    // one.
    unlink((file + "-1").c_str());
    small.rotateLogFile(file);
    EXPECT_EQ(access((file + "-1").c_str(), F_OK), 0);
}

TEST_F(LoggerTest, LinkAtLogNameIsNotFollowed) {
    std::string target = dir.path + "/target";
    writeFile(target, "keep\n");
    // The log name is a link to a file that must keep its content. The entry may be lost, but it
    // may not be written through the link.
    ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
    auto logger = makeLogger();
    setCurrentLogger(logger.get());
    logMessage(3, "t", 1, "must not land in the target");
    EXPECT_EQ(readFile(target), "keep\n");
}

TEST_F(LoggerTest, EntryWhileLoggingIsDropped) {
    // A logger that logs while it writes an entry.
    struct Chatty : Z2Component {
        bool isServer() override { return true; }
        std::string name() override { return "chatty"; }
        ZSLValue evaluate(const ZSLValue&) override {
            ++calls;
            // Were this inner entry passed on, evaluate would call itself without end; the count
            // of 1 shows that it was dropped.
            logMessage(3, "chatty", 1, "again");
            return ZSLVoid();
        }
        int calls = 0;
    } chatty;
    setCurrentLogger(&chatty);
    logMessage(3, "t", 1, "first");
    EXPECT_EQ(chatty.calls, 1);
}

TEST_F(LoggerTest, OptionsOfTheLogger) {
    Z2LoggerComponent logger;
    // The unknown -x is skipped with a warning and takes no argument, --logfile takes /tmp/a, and
    // the last -f has nothing after it and so leaves the file name alone.
    char* argv[] = {const_cast<char*>("logger"),    const_cast<char*>("-x"),
                    const_cast<char*>("--logfile"), const_cast<char*>("/tmp/a"),
                    const_cast<char*>("-f"),        nullptr};
    std::string before;
    testing::internal::CaptureStderr();
    logger.setServerOptions(5, argv);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(logger.logFileName(), "/tmp/a");
    EXPECT_NE(err.find("z2logger: Unknown option -x has been ignored.\n"), std::string::npos);
    EXPECT_NE(err.find("z2logger: Option -f needs an argument.\n"), std::string::npos);
}

TEST(LoggerStart, WarningBeforeLogger) {
    // Without a logger the entry itself is lost: only the fixed warning goes to standard error,
    // without its text.
    setCurrentLogger(nullptr);
    testing::internal::CaptureStderr();
    logMessage(3, "t", 1, "lost");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Can't make log entry, logger not yet existing.\n");
}
