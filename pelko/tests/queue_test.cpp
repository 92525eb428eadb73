// The Download and Upload walks on a real display (run under Xvfb by
// queue_test.sh; without one the cases are skipped) against the scripted
// server: what each refusal costs, and what the status list says.
// GoogleTest first: Xlib's None macro would clash with its names.
#include <gtest/gtest.h>

#include "client_window.h"
#include "ftp_engine.h"
#include "local_side.h"
#include "scripted_fixture.h"
#include "transfer_queue.h"

#include <Xm/Form.h>
#include <Xm/List.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using pelko_test::Slurp;

namespace {

const char* kPasv = "< pasv\nlisten\n> 227 Entering Passive Mode (127,0,0,1,{p1},{p2})\n";

// One binary download as the child asks it: TYPE, PASV, RETR and the data.
std::string Retr(const std::string& name, const std::string& data) {
    return std::string("< type I\n> 200 ok\n") + kPasv + "< retr " + name +
           "\n> 150 here\naccept\ndata " + data + "\ndclose\n> 226 done\n";
}

std::string Stor(const std::string& name, const std::string& into) {
    return std::string("< type I\n> 200 ok\n") + kPasv + "< stor " + name +
           "\n> 150 send\naccept\nrecv " + into + "\n> 226 stored\n";
}

std::string Refused(const std::string& verb, const std::string& name, const std::string& reply) {
    return std::string("< type I\n> 200 ok\n") + kPasv + "< " + verb + " " + name + "\n> " + reply +
           "\n";
}

class Queue : public pelko_test::Scripted {
  protected:
    static inline Widget top = nullptr;

    static void SetUpTestSuite() {
        // Only on the private display that queue_test.sh starts.
        if (!std::getenv("DISPLAY") || !std::getenv("PELKO_PRIVATE_DISPLAY")) return;
        static int argc = 1;
        static char arg0[] = "queue_test";
        static char* argv[] = {arg0, nullptr};
        XtAppContext app;
        top = XtVaAppInitialize(&app, "Pelko", nullptr, 0, &argc, argv, nullptr, nullptr);
        XtVaSetValues(top, XmNwidth, 400, XmNheight, 300, nullptr);
    }

    void SetUp() override {
        if (!top) GTEST_SKIP() << "needs a display (run through queue_test.sh)";
        pelko_test::Scripted::SetUp();
        if (!form_) {
            form_ = XmCreateForm(top, const_cast<char*>("form"), nullptr, 0);
            XtManageChild(form_);
            state_.status = XmCreateScrolledList(form_, const_cast<char*>("status"), nullptr, 0);
            XtManageChild(state_.status);
            state_.remote.list =
                XmCreateScrolledList(form_, const_cast<char*>("remote"), nullptr, 0);
            XtRealizeWidget(top);
        }
        XmListDeleteAllItems(state_.status);
        state_.topLevel = top;
        state_.mainWindow = form_;
        state_.display = XtDisplay(top);
        state_.connected = true;
        state_.site.systemType = kSysUnix;
        local_ = dir_ + "/local";
        fs::create_directories(local_);
        ASSERT_TRUE(ChangeLocalDir(local_));
    }

    void TearDown() override {
        ChangeLocalDir("/");
        pelko_test::Scripted::TearDown();
    }

    std::vector<std::string> StatusLines() const {
        XmStringTable items = nullptr;
        int count = 0;
        XtVaGetValues(state_.status, XmNitems, &items, XmNitemCount, &count, nullptr);
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i) {
            char* text = static_cast<char*>(XmStringUnparse(
                items[i], nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
            lines.emplace_back(text ? text : "");
            XtFree(text);
        }
        return lines;
    }

    bool Shown(const std::string& line) const {
        for (const auto& l : StatusLines())
            if (l == line) return true;
        return false;
    }

    std::string AllStatus() const {
        std::string all;
        for (const auto& l : StatusLines())
            all += l + "\n";
        return all;
    }

    // "permdir/" holding the three files, as the expansion leaves it.
    static std::vector<XferInfo> ThreeFiles(const char* second) {
        XferInfo dir{"permdir/", 0, true, false, 0, true, false, {}};
        for (const char* name : {"a.txt", second, "c.txt"})
            dir.children.push_back(XferInfo{name, 1, false, false, 0, false, false, {}});
        return {dir};
    }

    static inline Widget form_ = nullptr;
    static inline MainState state_;
    std::string local_;
};

// A refusal of the middle file costs that file: the third still comes, a
// status line gives the server's words, and the end names what is missing.
TEST_F(Queue, RefusedDownloadCostsThatFileOnly) {
    const char* replies[] = {"550 b.txt: Permission denied", "550 No such file or directory"};
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        fs::remove_all(local_ + "/permdir");
        XmListDeleteAllItems(state_.status);
        Connect("< cwd permdir/\n> 250 ok\n" + Retr("a.txt", "A") +
                Refused("retr", "b.txt", reply) + Retr("c.txt", "C") + "< cwd ..\n> 250 ok\n");
        auto items = ThreeFiles("b.txt");
        EXPECT_TRUE(RunDownload(state_, false, items));
        EXPECT_EQ(Slurp(local_ + "/permdir/a.txt"), "A");
        EXPECT_EQ(Slurp(local_ + "/permdir/c.txt"), "C");
        EXPECT_FALSE(fs::exists(local_ + "/permdir/b.txt"));
        EXPECT_TRUE(Shown(std::string("Could not fetch b.txt: ") + reply)) << AllStatus();
        EXPECT_TRUE(Shown("permdir/b.txt was not fetched")) << AllStatus();
        Finish();
    }
}

TEST_F(Queue, RefusedUploadCostsThatFileOnly) {
    fs::create_directories(local_ + "/permdir");
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        std::ofstream(local_ + "/permdir/" + name) << name[0];
    Connect("< mkd permdir\n> 257 made\n< cwd permdir/\n> 250 ok\n" +
            Stor("a.txt", dir_ + "/got-a") +
            Refused("stor", "b.txt", "553 Could not create file.") +
            Stor("c.txt", dir_ + "/got-c") + "< cwd ..\n> 250 ok\n< type A\n> 500 no\n");
    auto items = ThreeFiles("b.txt");
    RunUpload(state_, items);
    EXPECT_EQ(Slurp(dir_ + "/got-a"), "a");
    EXPECT_EQ(Slurp(dir_ + "/got-c"), "c");
    EXPECT_TRUE(Shown("Could not store b.txt: 553 Could not create file.")) << AllStatus();
    EXPECT_TRUE(Shown("permdir/b.txt was not stored")) << AllStatus();
    Finish();
}

} // namespace
