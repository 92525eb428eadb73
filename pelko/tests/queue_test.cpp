// The Download and Upload walks on a real display (run under Xvfb by
// queue_test.sh; without one the cases are skipped) against the scripted
// server: what each refusal costs, and what the status list says.
// GoogleTest first: Xlib's None macro would clash with its names.
#include <gtest/gtest.h>

#include "client_window.h"
#include "ftp_engine.h"
#include "listing_model.h"
#include "local_side.h"
#include "scripted_fixture.h"
#include "site_manager.h"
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

// How the next question the walk asks (Overwrite or Skip) is answered, from
// inside the question's own event loop.
struct Answer {
    bool overwrite = false;
    std::string asked; // the question's text, once asked
    XtIntervalId timer = 0;
};
Answer answer_;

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
        // The record of partial files lives in ~/.pelko.
        setenv("HOME", dir_.c_str(), 1);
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

    static void AnswerQuestion(XtPointer, XtIntervalId*) {
        answer_.timer = 0;
        Widget box = XtNameToWidget(top, "*Warning");
        if (!box || !XtIsManaged(box)) {
            answer_.timer =
                XtAppAddTimeOut(XtWidgetToApplicationContext(top), 20, AnswerQuestion, nullptr);
            return;
        }
        XmString message = nullptr;
        XtVaGetValues(box, XmNmessageString, &message, nullptr);
        char* text = static_cast<char*>(XmStringUnparse(message, nullptr, XmCHARSET_TEXT,
                                                        XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
        answer_.asked = text ? text : "?";
        XtFree(text);
        XmStringFree(message);
        XmAnyCallbackStruct cbs{};
        cbs.reason = answer_.overwrite ? XmCR_OK : XmCR_CANCEL;
        XtCallCallbacks(box, answer_.overwrite ? XmNokCallback : XmNcancelCallback, &cbs);
    }
    static void WillAnswer(bool overwrite) {
        answer_.overwrite = overwrite;
        answer_.asked.clear();
        if (!answer_.timer)
            answer_.timer =
                XtAppAddTimeOut(XtWidgetToApplicationContext(top), 20, AnswerQuestion, nullptr);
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

// A server that closed the control connection: the download says so and
// offers a reconnect, and after it the file comes.
TEST_F(Queue, LostControlConnectionOffersReconnect) {
    int port = Start("> 220 ready\nnext\n> 220 again\n< user u\n> 230 in\n< cwd /\n> 250 ok\n" +
                     Retr("f.txt", "F"));
    ASSERT_TRUE(FtpConnect("127.0.0.1", port, nullptr));
    SetField(state_.site.host, "127.0.0.1");
    SetField(state_.site.port, std::to_string(port));
    SetField(state_.site.login, "u");
    SetField(state_.site.directory, "/");
    std::vector<XferInfo> items = {XferInfo{"f.txt", 1, false, false, 0, false, false, {}}};
    WillAnswer(true);
    EXPECT_FALSE(RunDownload(state_, false, items)); // to be run again, as Download does
    EXPECT_EQ(answer_.asked, "Lost connection to 127.0.0.1.  Do you wish to reconnect?");
    EXPECT_TRUE(Shown("Lost connection to 127.0.0.1")) << AllStatus();
    EXPECT_TRUE(Shown("Reconnect successful.")) << AllStatus();
    EXPECT_TRUE(RunDownload(state_, false, items));
    EXPECT_EQ(Slurp(local_ + "/f.txt"), "F");
    if (answer_.timer) XtRemoveTimeOut(answer_.timer);
    answer_.timer = 0;
    Finish();
}

// A name that begins with a blank is asked for with its blank.
TEST_F(Queue, LeadingBlankReachesTheCommand) {
    Connect(std::string("< type A\n> 200 ok\n") + kPasv +
            "< list .\n> 150 here\naccept\ndata -rw-r--r-- 1 u g 1 Jan  1  2000  x\\r\\n\n"
            "dclose\n> 226 done\n" +
            Retr(" x", "X"));
    auto listing = ReadRemoteListing(kSysUnix, false, ".");
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->size(), 3u);
    const FileEntry& e = (*listing)[2];
    std::vector<XferInfo> items = {XferInfo{e.name, e.size, false, false, 0, false, false, {}}};
    EXPECT_TRUE(RunDownload(state_, false, items));
    EXPECT_EQ(Slurp(local_ + "/ x"), "X");
    Finish();
}

// Only a part that pelko itself left is resumed; any other local file of
// the name is asked about, whatever its size.
TEST_F(Queue, ResumeOnlyWhatPelkoLeftPartial) {
    const std::string body = "THE REPORT, IN FULL, AS THE SERVER HOLDS IT TODAY.\\n";
    const std::string whole = "THE REPORT, IN FULL, AS THE SERVER HOLDS IT TODAY.\n";
    const std::string path = local_ + "/report.txt";
    // A fresh selection each time, as Download builds it.
    auto selection = [&] {
        return std::vector<XferInfo>{
            XferInfo{"report.txt", std::int64_t(whole.size()), false, false, 0, false, false, {}}};
    };
    struct Row {
        const char* what;
        std::string local;  // what the local file holds first
        bool overwrite;     // the answer, where a question comes
        std::string script; // what the server sees
        std::string after;  // what the local file holds then
        bool asked;
    } rows[] = {
        {"smaller and different", "old notes\n", true, Retr("report.txt", body), whole, true},
        {"same size, different", std::string(whole.size(), 'x'), false, "",
         std::string(whole.size(), 'x'), true},
        {"bigger", std::string(80, 'y'), true, Retr("report.txt", body), whole, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << row.local;
        Connect(row.script);
        WillAnswer(row.overwrite);
        auto items = selection();
        EXPECT_TRUE(RunDownload(state_, false, items));
        EXPECT_EQ(Slurp(path), row.after);
        EXPECT_EQ(answer_.asked.empty(), !row.asked) << answer_.asked;
        EXPECT_NE(answer_.asked.find("report.txt"), std::string::npos) << answer_.asked;
        Finish();
    }
    if (answer_.timer) XtRemoveTimeOut(answer_.timer);
    answer_.timer = 0;

    // A transfer cut short leaves a part of pelko's own: the next Download
    // resumes it without a question; a server that refuses REST sends it all.
    const std::string cut = "< type I\n> 200 ok\n" + std::string(kPasv) +
                            "< retr report.txt\n> 150 here\naccept\ndata THE REPORT\ndclose\n"
                            "> 426 connection closed; transfer aborted\n";
    fs::remove(path);
    for (const char* rest : {"350 Restarting at 10", "502 Command 'REST' not implemented"}) {
        SCOPED_TRACE(rest);
        Connect(cut);
        auto items = selection();
        EXPECT_TRUE(RunDownload(state_, false, items));
        Finish();
        EXPECT_EQ(Slurp(path), "THE REPORT");
        bool refused = rest[0] == '5';
        Connect(std::string("< type I\n> 200 ok\n") + kPasv + "< rest 10\n> " + rest +
                "\n< retr report.txt\n> 150 here\naccept\ndata " +
                (refused ? body : body.substr(10)) + "\ndclose\n> 226 done\n");
        items = selection();
        EXPECT_TRUE(RunDownload(state_, false, items));
        Finish();
        EXPECT_EQ(Slurp(path), whole);
        EXPECT_FALSE(IsOwnPartial(path));
        fs::remove(path);
    }
}

} // namespace
