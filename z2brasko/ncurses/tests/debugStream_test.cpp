// The debug log of the text front-end: the text forms of kinds, values,
// widgets and keys, and the file it is written to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "NCursesApplication.h"
#include "Z2NcursesComponent.h"
#include "ZWidget.h"
#include "debugStream.h"
#include "scratch_dir.h"

namespace {
// The static type of the argument picks the output operator, so a typed null pointer reaches the
// operator of its class.
template <class T> std::string form(const T& subject) {
    std::ostringstream os;
    os << subject;
    return os.str();
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Members are initialised in the order of declaration: path reads scratch, so scratch has to stay
// first.
struct TempDir {
    zarntest::ScratchDir scratch{"ncurses-debug"};
    std::string path = scratch.path();
};
} // namespace

TEST(DebugForms, Kinds) {
    EXPECT_EQ(form(DebugKind{0}), "ZT_VOID");
    EXPECT_EQ(form(DebugKind{2}), "ZT_INTEGER");
    EXPECT_EQ(form(DebugKind{13}), "ZT_BLOCK");
    EXPECT_EQ(form(DebugKind{14}), "ZT_UNKNOWN");
    // Numbers on both sides of the named range 0 to 13 fall back to the same word instead of
    // indexing outside it.
    EXPECT_EQ(form(DebugKind{-1}), "ZT_UNKNOWN");
}

TEST(DebugForms, Values) {
    EXPECT_EQ(form(ZSLValue(ZSLNull())), "ZSLValue(nil)");
    EXPECT_EQ(form(ZSLValue(ZSLInteger(5))), "(ZT_INTEGER)5");
    EXPECT_EQ(form(ZSLValue(ZSLString("a b"))), "(ZT_STRING)\"a b\"");
    // A void value still has a kind and prints it before nil; the null value above has none and
    // prints the bare class form.
    EXPECT_EQ(form(ZSLValue(ZSLVoid())), "(ZT_VOID)nil");
    EXPECT_EQ(form(ZSLValue(ZSLPath(".a.b"))), "(ZT_PATH).a.b");
}

TEST(DebugForms, Widgets) {
    EXPECT_EQ(form(static_cast<const ZWidget*>(nullptr)), "ZWidget(nil)");
    ZWidget widget(nullptr, ZSLInteger(3), nullptr);
    std::ostringstream address;
    address << static_cast<const void*>(&widget);
    EXPECT_EQ(form(&widget), "ZWidget(" + address.str() + "[(ZT_INTEGER)3])");
    EXPECT_EQ(form(static_cast<const z2nc::NCursesWindow*>(nullptr)), "WIN(nil)");
    EXPECT_EQ(form(static_cast<const z2nc::NCursesPanel*>(nullptr)), "PAN(nil)");
}

TEST(DebugForms, Keys) {
    // The number is padded to three places. Codes below 32 show the character 64 places higher, so
    // 1 gives A and 31 gives _, with 27 as the exception. Function key n is 264 + n, which puts
    // F63 at 327. A code without a name prints its low byte: 411 - 256 = 155, which is \x9b, and
    // -1 gives \xff.
    const std::pair<int, const char*> table[] = {
        {-1, "Key:  -1 \xff"},
        {0, "Key:   0 <CTRL-@>"},
        {1, "Key:   1 <CTRL-A>"},
        {27, "Key:  27 <ESC>"},
        {31, "Key:  31 <CTRL-_>"},
        {97, "Key:  97 a"},
        {256, "Key: 256 <KEY_CODE_YES>"},
        {257, "Key: 257 <KEY_MIN>"},
        {258, "Key: 258 <KEY_DOWN>"},
        {264, "Key: 264 <KEY_F0>"},
        {265, "Key: 265 <KEY_F1>"},
        {327, "Key: 327 <KEY_F63>"},
        {328, "Key: 328 <KEY_DL>"},
        {343, "Key: 343 <KEY_ENTER>"},
        {409, "Key: 409 <KEY_MOUSE>"},
        {410, "Key: 410 <KEY_RESIZE>"},
        {411, "Key: 411 \x9b"},
        {511, "Key: 511 <KEY_MAX>"},
    };
    for (const auto& [key, want] : table)
        EXPECT_EQ(form(DebugKey{key}), std::string(want)) << key;
    // The low byte of 512 is 0, so the text ends in a NUL character. The explicit length 10 counts
    // it: nine visible characters and blanks, then the NUL. A plain C string, as in the table,
    // would stop before it.
    EXPECT_EQ(form(DebugKey{512}), std::string("Key: 512 \0", 10));
}

TEST(DebugFile, StartsAppendsAndRefusesForeignFiles) {
    TempDir dir;
    std::string log = dir.path + "/dbg";
    setenv("VA_ROVI_DBG", log.c_str(), 1);
    {
        // The block ends the stream's life before the next one opens. Inside it no END line exists
        // yet, since the destructor writes that, and std::endl flushes so that the file can be
        // read while still open.
        DebugStream stream;
        ASSERT_TRUE(stream.isOpen());
        stream << "line" << std::endl;
        EXPECT_EQ(fileText(log), "tdbg+++[ START ] DEBUG is on! =====\nline\n");
    }
    { DebugStream again; }
    // The second stream appended to the file instead of emptying it, and each of the two wrote its
    // own END line.
    EXPECT_EQ(fileText(log), "tdbg+++[ START ] DEBUG is on! =====\nline\ntdbg---[ END ]\n"
                             "tdbg+++[ START ] DEBUG is on! =====\ntdbg---[ END ]\n");
    struct stat st;
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A link, a file of another user and a directory stay unwritten.
    std::string target = dir.path + "/target";
    { std::ofstream(target) << ""; }
    // The target is an ordinary file of the same user, so only the link itself can be the reason
    // for refusing.
    std::string link = dir.path + "/link";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    std::string foreign = dir.path + "/foreign";
    { std::ofstream(foreign) << ""; }
    // Giving a file away normally needs root rights. Without them the file stays the user's own
    // and the loop leaves this case out.
    bool canChown = chown(foreign.c_str(), 65534, 65534) == 0;
    for (const std::string& path : {link, foreign, dir.path}) {
        if (path == foreign && !canChown) continue;
        setenv("VA_ROVI_DBG", path.c_str(), 1);
        DebugStream stream;
        EXPECT_FALSE(stream.isOpen()) << path;
        // Output to a refused stream is dropped without an error; the empty files checked below
        // show that nothing got through.
        stream << "x" << std::endl;
    }
    EXPECT_EQ(fileText(target), "");
    EXPECT_EQ(fileText(foreign), "");
    unsetenv("VA_ROVI_DBG");
    DebugStream off;
    EXPECT_FALSE(off.isOpen());
    // With the bad bit set, every insertion does nothing, so callers can log without asking
    // whether the log is on.
    EXPECT_TRUE(off.bad());
}

TEST(NcursesComponent, ModuleEntryMakesTheServer) {
    std::unique_ptr<Z2Component> component(z2CreateNcursesComponent());
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->isServer());
    EXPECT_EQ(component->name(), "ncurses");
}

namespace {
class PlainApplication : public NCursesApplication {
  public:
    int run() override { return 0; }
};
} // namespace

TEST(NcursesApplication, OneAtATimeAndAgainAfterTheEnd) {
    // Has to run before the first application is made, as 1 is the answer expected while none
    // exists.
    EXPECT_EQ(startApplication(0, nullptr), 1);
    auto* first = new PlainApplication;
    EXPECT_EQ(NCursesApplication::getApplication(), first);
    std::string message;
    try {
        // The constructor throws, so no second object comes to life and the registered one stays
        // in place. Without a throw, message would stay empty and fail the check below.
        PlainApplication second;
    } catch (const z2nc::NCursesException& e) {
        message = e.message;
        EXPECT_EQ(e.errorCode, -1);
    }
    EXPECT_EQ(message, "Application object already created.");
    EXPECT_EQ(NCursesApplication::getApplication(), first);
    delete first;
    EXPECT_EQ(NCursesApplication::getApplication(), nullptr);
    // Destroying the first application cleared the registration, so a new one can take its place.
    PlainApplication third;
    EXPECT_EQ(NCursesApplication::getApplication(), &third);
}
