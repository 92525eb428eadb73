// Start-up lookups: which defaults file is read (the working directory's
// only when it is the user's own), the icon directory list, the built-in
// resource lines; and the error box.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "scratch_dir.h"
#include "toolkit_env.h"
#include "zPelErrorBox.h"
#include "zPelStartup.h"

namespace {
// Runs in the directory and gives back the old one and HOME afterwards.
struct InDir {
    std::string old;
    std::string home;
    bool hadHome;
    // Copies HOME before a test changes it, because the pointer from getenv may not outlive a
    // later setenv. HOME itself is left as it is here; a test that needs another value sets it
    // afterwards.
    explicit InDir(const std::string& dir) {
        char buf[4096];
        old = ::getcwd(buf, sizeof buf) ? buf : "/";
        const char* h = std::getenv("HOME");
        hadHome = h != nullptr;
        home = h ? h : "";
        EXPECT_EQ(::chdir(dir.c_str()), 0);
    }
    ~InDir() {
        EXPECT_EQ(::chdir(old.c_str()), 0);
        if (hadHome)
            setenv("HOME", home.c_str(), 1);
        else
            unsetenv("HOME");
    }
};

// Takes over the stream and closes it. No stream gives "(none)", a file with nothing to read gives
// an empty string, and otherwise at most 255 bytes come back without the newline.
std::string firstLine(FILE* f) {
    if (!f) return "(none)";
    char buf[256] = "";
    if (!std::fgets(buf, sizeof buf, f)) buf[0] = 0;
    std::fclose(f);
    std::string s = buf;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}
} // namespace

TEST(Startup, DefaultsFile) {
    enum Cwd { None, Own, GroupWritable, OtherOwner, Link };
    // Each refused kind of working-directory file must fall back to the one in HOME; with the
    // user's own file in place HOME is not needed at all.
    const struct {
        Cwd cwd;
        bool home;
        const char* want;
    } cases[] = {
        {Own, true, "cwd"},         {None, true, "home"},
        {None, false, "(none)"},    {GroupWritable, true, "home"},
        {OtherOwner, true, "home"}, {Link, true, "home"},
        {Own, false, "cwd"},
    };
    for (const auto& c : cases) {
        if (c.cwd == OtherOwner && ::geteuid() != 0) continue; // needs chown
        zarntest::ScratchDir dir;
        ::mkdir((dir / "home").c_str(), 0700);
        std::ofstream(dir / "home/.zPel") << "home\n";
        // The link's target holds "cwd" as well, so following the link would show up as a wrong
        // answer.
        std::ofstream(dir / "own") << "cwd\n";
        if (c.cwd == Link) {
            EXPECT_EQ(::symlink((dir / "own").c_str(), (dir / "zPel.defaults").c_str()), 0);
        } else if (c.cwd != None) {
            // The mode is set by a separate chmod because the umask can take bits from a newly
            // created file. The temporary stream closes at the end of this statement, so the text
            // is written out by then.
            std::ofstream(dir / "zPel.defaults") << "cwd\n";
            ::chmod((dir / "zPel.defaults").c_str(), c.cwd == GroupWritable ? 0664 : 0644);
            if (c.cwd == OtherOwner) {
                EXPECT_EQ(::chown((dir / "zPel.defaults").c_str(), 65534, 65534), 0);
            }
        }
        // Declared after dir and so destroyed first: the process leaves the scratch directory
        // before dir's destructor runs.
        InDir in(dir.path());
        if (c.home)
            setenv("HOME", (dir / "home").c_str(), 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(firstLine(zPelOpenDefaults()), c.want) << int(c.cwd) << " " << c.home;
    }
}

TEST(Startup, IconSearch) {
    zarntest::ScratchDir dir;
    InDir in(dir.path());
    ::mkdir("sub", 0755);
    ::mkdir("shared", 0777);
    std::ofstream("sub/zPel.ppm") << "P";
    std::ofstream("shared/zPel.ppm") << "P";
    ::chmod("shared/zPel.ppm", 0666);
    std::vector<std::string> tried;
    // Records the paths it is asked for, so the test can check what was skipped as well as what
    // was found. It would accept a path under /abs, so the empty result below shows that the
    // search stopped before it.
    auto load = [&tried](const QByteArray& path) {
        tried.push_back(path.toStdString());
        return path.endsWith("sub/zPel.ppm") || path.startsWith("/abs");
    };
    // Relative files others may write are passed over without loading.
    EXPECT_EQ(zPelFindIcon("zPel.ppm", "shared;missing/;sub", load), "sub/zPel.ppm");
    EXPECT_EQ(tried, std::vector<std::string>{"sub/zPel.ppm"});
    tried.clear();
    // An empty element ends the list; absolute directories are tried as
    // written.
    EXPECT_EQ(zPelFindIcon("zPel.ppm", "/nowhere;;/abs", load), "");
    EXPECT_EQ(tried, std::vector<std::string>{"/nowhere/zPel.ppm"});
    tried.clear();
    EXPECT_EQ(zPelFindIcon("zPel.ppm", "./;~/;/usr/lib/zPel/;", load), "");
    // A directory that already ends in a slash gets no second one, and neither ./ nor ~/ reaches
    // the loader.
    EXPECT_EQ(tried, std::vector<std::string>{"/usr/lib/zPel/zPel.ppm"});

    // A null pointer ends the list, so its length has to be counted. Adding or removing a line
    // means changing the expected 52.
    int n = 0;
    while (zPelBuiltInResources[n])
        ++n;
    EXPECT_EQ(n, 52);
    EXPECT_STREQ(zPelBuiltInResources[10], "ZPEL*Forground: black");
}

TEST(ErrorBox, ShowsCodeAndAcknowledges) {
    testApp();
    zPelMessage reply;
    reply.rspCode = 401;
    reply.msgStr = "No such nick/channel\n";
    QObject receiver;
    int acked = 0;
    QPointer<zPelErrorBox> box =
        new zPelErrorBox(nullptr, nullptr, "err", nullptr, nullptr, &reply);
    QObject::connect(box, &zPelErrorBox::acknowledged, &receiver, [&acked](int c) { acked = c; });
    EXPECT_EQ(box->windowTitle(), "Error");
    EXPECT_EQ(box->label()->text(), "401 : No such nick/channel");
    box->show();
    box->buttons()->buttons().first()->click();
    EXPECT_EQ(acked, 401);
    // The box deletes itself after the click, but no event loop runs here, so the deferred
    // deletion is delivered by hand; the QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}
