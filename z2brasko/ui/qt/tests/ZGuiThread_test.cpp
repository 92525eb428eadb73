// The thread proxy and the "qt" component on the offscreen platform: calls
// carried to the UI thread, a wait that blocks the caller, unknown codes,
// values that cross as copies, shutdown and a second UI thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QMetaObject>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "QtTestSupport.h"
#include "Z2QtComponent.h"
#include "ZDialog.h"
#include "ZGuiThread.h"

namespace {
class ZGuiThreadTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { useOffscreenQt(); }
};

// Runs `f` in the UI thread soon, from another thread.
void inUiThread(std::function<void()> f) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
}

// Closes the visible dialog windows, as their close buttons would.
void closeDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<ZDialog*>(w) && w->isVisible()) w->close();
}

ZSLValue evaluate(Z2Component& c, const char* text) {
    return c.evaluate(parsed(text));
}
} // namespace

TEST_F(ZGuiThreadTest, UserInputBlocksTheCallerUntilTheUIHandsOver) {
    ZGuiThread proxy(0, nullptr);
    ZSLValue id = proxy.Dialog(parsedTerm("`Dialog(`Id(`w))"), ZSLPath(ZSLNull()));
    ASSERT_EQ(text(id).rfind("`Id(", 0), 0u) << text(id);
    proxy.ShowDialog(ZSLTerm(ZSLNull()));
    std::atomic<bool> handedOver{false};
    std::thread helper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        handedOver = true;
        inUiThread(closeDialogs);
    });
    ZSLValue input = proxy.UserInput(ZSLTerm(ZSLNull()));
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(text(input), "`Id(.closewindow)");
    helper.join();

    // A close request while nobody waits: the next poll returns it.
    EXPECT_EQ(text(proxy.PollInput(ZSLTerm(ZSLNull()), ZSLBoolean(true))), "nil");
    std::atomic<bool> closed{false};
    inUiThread([&] {
        closeDialogs();
        closed = true;
    });
    ZSLValue polled = ZSLVoid();
    for (int i = 0; i < 2000 && text(polled) == "nil"; ++i) {
        polled = proxy.PollInput(ZSLTerm(ZSLNull()), ZSLBoolean(true));
        if (text(polled) == "nil") std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(text(polled), "`Id(.closewindow)");
    EXPECT_EQ(text(proxy.QueryDialog(ZSLTerm(ZSLNull()))), "$[]");
    proxy.shutdown();
    EXPECT_FALSE(proxy.uiRunning());
    EXPECT_TRUE(proxy.ShowDialog(ZSLTerm(ZSLNull())).isNull()) << "no UI thread to answer";
}

// Without room for its command pipe the proxy does not start: the failure
// goes up to main with the message and status the run ends with.
TEST_F(ZGuiThreadTest, NoCommandPipeIsAStartFailure) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' run-time checks memory through a pipe of its own,
    // which the tightened limit refuses it too.
    GTEST_SKIP() << "the sanitizers need descriptors the test takes away";
#endif
    // The lowest free descriptor is the only one left under the limit.
    int lowest = ::dup(0);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(lowest) + 1;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::string message = "no failure";
    int status = 0;
    try {
        ZGuiThread proxy(0, nullptr);
    } catch (const Z2StartFailure& e) {
        message = e.what();
        status = e.status();
    }
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
    EXPECT_EQ(message, "Fatal error creating pipe: Too many open files");
    EXPECT_EQ(status, 255);
    // Nothing was left open.
    int next = ::dup(0);
    EXPECT_EQ(next, lowest);
    ::close(next);
}

TEST_F(ZGuiThreadTest, UnknownCodesAnswerNull) {
    ZGuiThread proxy(0, nullptr);
    testing::internal::CaptureStderr();
    ZSLValue answer = proxy.sendCommand(99);
    ZSLValue negative = proxy.sendCommand(-1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(answer.isNull());
    EXPECT_TRUE(negative.isNull());
    EXPECT_EQ(err, "Unhandled case in commandAvailable()\nUnhandled case in commandAvailable()\n");
    EXPECT_EQ(text(proxy.CloseDialog(ZSLTerm(ZSLNull()))), "nil") << "still serving";
    // No shutdown: the destructor ends the UI thread itself.
}

TEST_F(ZGuiThreadTest, ValuesCrossAsCopies) {
    ZGuiThread proxy(0, nullptr);
    ZSLTerm widget = parsedTerm("`Dialog(`Id(`w))");
    ZSLValue idArgument = widget->at(0);
    int before = idArgument->referenceCount();
    ZSLValue id = proxy.Dialog(widget, ZSLPath(ZSLNull()));
    EXPECT_EQ(idArgument->referenceCount(), before) << "the UI thread holds a copy of its own";
    EXPECT_EQ(id->referenceCount(), 1);
    ZSLValue map = proxy.QueryDialog(ZSLTerm(static_cast<ZSLTermRep*>(id.rep())));
    EXPECT_EQ(text(map), "$[]");
    EXPECT_EQ(map->referenceCount(), 1) << "the UI keeps its query map; the caller gets a copy";

    const char* saved = getenv("LANG");
    std::string keep = saved ? saved : "";
    proxy.SetLanguage(ZSLString("pt_BR.UTF-8"));
    EXPECT_EQ(text(proxy.GetLanguage()), "\"pt_BR.UTF-8\"");
    if (saved)
        setenv("LANG", keep.c_str(), 1);
    else
        unsetenv("LANG");
    EXPECT_EQ(text(proxy.SetCharset(ZSLString("UNICODE"))), "true");
    EXPECT_EQ(text(proxy.SetMouse(ZSLMap())), "false");
}

TEST_F(ZGuiThreadTest, ManyCallsKeepTheHeapFlat) {
    // Values made by one thread and released by the other once piled up in
    // the releasing thread's free lists, some 400 bytes a call.
    ZGuiThread proxy(0, nullptr);
    ZSLValue made = proxy.Dialog(parsedTerm("`ProgressBar(`Id(`bar), \"Copying\", 100000)"),
                                 ZSLPath(ZSLNull()));
    ZSLTerm dialog(static_cast<ZSLTermRep*>(made.rep()));
    ZSLTerm bar = parsedTerm("`Id(`bar)");
    auto calls = [&](int n) {
        for (int i = 0; i < n; ++i) {
            proxy.ChangeWidget(ZSLInteger(i), bar, dialog);
            proxy.QueryWidget(bar, dialog);
        }
    };
    calls(2000);
    size_t before = mallinfo2().uordblks;
    calls(20000);
    size_t after = mallinfo2().uordblks;
    EXPECT_LT(after, before + 1000000) << "grew by " << (after - before) << " bytes";
}

TEST_F(ZGuiThreadTest, ComponentStartsOnFirstRequestAndAgainAfterResult) {
    Z2QtComponent component;
    EXPECT_TRUE(component.isServer());
    EXPECT_EQ(component.name(), "qt");
    component.result(ZSLVoid());
    EXPECT_FALSE(component.hasUI()) << "result before any request does nothing";

    std::string first;
    for (int cycle = 0; cycle < 2; ++cycle) {
        ZSLValue id = evaluate(component, "Dialog(`Dialog())");
        EXPECT_TRUE(component.hasUI());
        ASSERT_EQ(text(id).rfind("`Id(", 0), 0u) << text(id);
        EXPECT_EQ(text(evaluate(component, "ShowDialog()")), "nil");
        EXPECT_EQ(text(evaluate(component, "QueryDialog()")), "$[]") << "the same UI thread";
        if (cycle == 0) {
            first = text(id);
        } else {
            EXPECT_NE(text(id), first) << "numbers go on across UI threads";
            EXPECT_EQ(text(component.evaluate(parsed(first))), first);
            std::string query = "QueryDialog(" + first + ")";
            EXPECT_EQ(text(evaluate(component, query.c_str())), "nil") << "old windows are gone";
        }
        component.result(ZSLVoid());
        EXPECT_FALSE(component.hasUI());
    }
}

TEST_F(ZGuiThreadTest, OptionsReachQt) {
    Z2QtComponent component;
    char qt[] = "qt", noWm[] = "-no-wm";
    char* argv[] = {qt, noWm, nullptr};
    component.setServerOptions(2, argv);
    ZSLValue id = evaluate(component, "Dialog(.decorated.defaultsize, `Dialog(`Id(`w)))");
    std::atomic<int> frames{-1};
    inUiThread([&] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<ZDialog*>(w))
                n += d->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly).size();
        frames = n;
    });
    for (int i = 0; i < 2000 && frames < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(frames, 1) << "-no-wm: a decorated dialog gets the raised frame";
    component.result(ZSLVoid());
}
