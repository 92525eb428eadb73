// The video-mode extension check: which versions are used, the warnings for
// the others, and the mode names in the server's order.
#include "videoModes.h"

#include <gtest/gtest.h>

namespace {

// Runs the version check against a scripted X server and compares the outcome with a table of
// expected answers. The fake server supplies the version and the mode lines, while a Qt message
// handler gathers the warnings in this list. The test empties the list before each case, so a case
// is compared with its own warnings alone. The handler serves the whole process, so it is
// installed before the first query and taken out after the last.
QStringList warnings;

void collect(QtMsgType, const QMessageLogContext&, const QString& text) {
    warnings << text;
}

struct modeServer : xserver {
    bool present = true;
    int major = 0, minor = 8;
    // The widths neither rise nor fall steadily, so a sorted result would fail the comparison of
    // names.
    std::vector<videoModeSize> lines{{1024, 768}, {640, 480}, {800, 600}};
    int displayDepth() override { return 24; }
    int bitsPerPixel(int) override { return 32; }
    bool msbFirst() override { return false; }
    int desktopWidth() override { return 1024; }
    int desktopHeight() override { return 768; }
    bool dgaDirectVideo() override { return false; }
    void dgaVersion(int* a, int* b) override { *a = *b = 0; }
    void dgaLinear(unsigned long* b, int* w, int* bank, int* mem) override {
        *b = 0, *w = *bank = *mem = 0;
    }
    // The numbers are filled in even when the extension is absent. The first case relies on this:
    // it reports 0.8, which would be usable, and must be refused on the return value alone.
    bool vidModeVersion(int* a, int* b) override {
        *a = major, *b = minor;
        return present;
    }
    std::vector<videoModeSize> vidModeLines() override { return lines; }
};

TEST(VideoModes, VersionsAndTheirWarnings) {
    struct Case {
        bool present;
        int major, minor;
        bool usable;
        QStringList warned;
    } cases[] = {
        {false, 0, 8, false, {}},
        {true, 0, 8, true, {}},
        {true,
         0,
         5,
         false,
         {"main: VideoModeExtension Version is 0.5.",
          "main: Version 0.8 or newer required -> disabled use of VideoModeExtension"}},
        {true,
         2,
         2,
         false,
         {"main: VideoModeExtension Version mismatch, disabled",
          "main: server version 2.2 != included version 0.8"}},
        {true,
         0,
         9,
         false,
         {"main: VideoModeExtension Version mismatch, disabled",
          "main: server version 0.9 != included version 0.8"}},
    };
    qInstallMessageHandler(collect);
    for (const Case& c : cases) {
        warnings.clear();
        modeServer x;
        x.present = c.present, x.major = c.major, x.minor = c.minor;
        videoModes vm = queryVideoModes(x);
        // The version is added to the message because the loop gives no other sign of which case
        // failed.
        EXPECT_EQ(vm.usable, c.usable) << c.major << "." << c.minor;
        EXPECT_EQ(warnings, c.warned) << c.major << "." << c.minor;
        if (vm.usable)
            EXPECT_EQ(vm.names, (QStringList{"1024 x 768", "640 x 480", "800 x 600"}));
        else
            EXPECT_TRUE(vm.names.isEmpty());
    }
    // A null handler brings back Qt's default output.
    qInstallMessageHandler(nullptr);
}

} // namespace
