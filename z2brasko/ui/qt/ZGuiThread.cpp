// The UI thread and the command pipe between it and the caller.
#include "ZGuiThread.h"

#include <QObject>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "Z2Component.h"
#include "Z2WriteAll.h"
#include "ZGuiQt.h"
#include "deepCopy.h"

namespace {
// About 50 microseconds of pause instructions.
constexpr int spinLimit = 2000;

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

ZSLTerm asTerm(const ZSLValue& v) {
    return v.isNull() || !v->isTerm() ? ZSLTerm(ZSLNull())
                                      : ZSLTerm(static_cast<ZSLTermRep*>(v.rep()));
}
ZSLPath asPath(const ZSLValue& v) {
    return v.isNull() || !v->isPath() ? ZSLPath(ZSLNull())
                                      : ZSLPath(static_cast<ZSLPathRep*>(v.rep()));
}
} // namespace

namespace {

[[noreturn]] void startFailure(const char* what, int err) {
    throw Z2StartFailure(std::string(what) + strerror(err), 255);
}

// The command pipe; its read end does not block, for the UI thread's
// notifier.
void openCommandPipe(int& readFd, int& writeFd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) startFailure("Fatal error creating pipe: ", errno);
    int flags = fcntl(fds[0], F_GETFL);
    if (flags < 0 || fcntl(fds[0], F_SETFL, flags | O_NONBLOCK) < 0) {
        int err = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        startFailure("Fatal error setting O_NONBLOCK: ", err);
    }
    readFd = fds[0];
    writeFd = fds[1];
}

} // namespace

ZGuiThread::ZGuiThread(int argc, char** argv) : argc_(argv ? argc : 0) {
    // Dialogs draw nothing with OpenGL: without a GL integration Qt loads no
    // GL driver, which saves some 50 MB and a tenth of a second at start.
    // (Set before the UI thread exists, so no thread reads the environment
    // meanwhile.)
    setenv("QT_XCB_GL_INTEGRATION", "none", 0);
    openCommandPipe(readFd_, writeFd_);
    for (int i = 0; i < argc_ && argv[i]; ++i)
        words_.push_back(argv[i]);
    // Qt wants a program name even when the program passed no options.
    if (words_.empty()) words_.push_back("qt");
    argc_ = static_cast<int>(words_.size());
    for (std::string& w : words_)
        argv_.push_back(w.data());
    argv_.push_back(nullptr);

    std::unique_lock<std::mutex> lock(mutex_);
    uiThread_ = std::thread([this] { uiMain(); });
    cond_.wait(lock, [this] { return started_; });
}

ZGuiThread::~ZGuiThread() {
    // Qt objects must die in their own thread: a UI still running is ended
    // before the proxy goes.
    shutdown();
    if (readFd_ >= 0) ::close(readFd_);
    if (writeFd_ >= 0) ::close(writeFd_);
}

void ZGuiThread::uiMain() {
    auto gui = std::make_unique<ZGuiQt>(argc_, argv_.data());
    auto receiver = std::make_unique<QObject>();
    auto notifier = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
    QObject::connect(
        notifier.get(), &QSocketNotifier::activated, receiver.get(),
        [this](QSocketDescriptor, QSocketNotifier::Type) { commandAvailable(readFd_); });
    notifier->setEnabled(true);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        qtGui_ = gui.get();
        started_ = true;
    }
    cond_.notify_all();

    running_ = true;
    while (running_)
        gui->exec();

    notifier.reset();
    receiver.reset();
    gui.reset();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        qtGui_ = nullptr;
        ended_ = true;
        answer_ = ZSLValue(ZSLNull());
        answered_ = sent_;
    }
    cond_.notify_all();
}

bool ZGuiThread::uiRunning() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_ && !ended_;
}

ZSLValue ZGuiThread::sendCommand(int code) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!started_ || ended_) return ZSLValue(ZSLNull());
    uint64_t ticket = ++sent_;
    if (!write_all(writeFd_, &code, sizeof code)) {
        // Nobody would ever answer.
        answered_ = ticket;
        return ZSLValue(ZSLNull());
    }
    // Most operations answer within microseconds: a short spin saves the
    // caller a sleep and a wake-up; slow ones (UserInput) then sleep.
    lock.unlock();
    for (int spin = 0; spin < spinLimit && answered_.load(std::memory_order_acquire) < ticket;
         ++spin)
        cpuRelax();
    lock.lock();
    cond_.wait(lock, [this, ticket] { return answered_ >= ticket; });
    // Every value is released by the thread that made it, so that its free
    // lists get the memory back: the caller copies the UI thread's answer,
    // which that thread releases at its next command, and lets go of its
    // own arguments here.
    ZSLValue result = deepCopy(answer_);
    valueSlots_ = {ZSLValue(ZSLNull()), ZSLValue(ZSLNull()), ZSLValue(ZSLNull())};
    return result;
}

void ZGuiThread::answerCommand(const ZSLValue& result) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A copy of its own: the UI may change what it answered with while
        // the caller copies this one.
        answer_ = deepCopy(result);
        answered_ = sent_;
    }
    cond_.notify_all();
}

void ZGuiThread::commandAvailable(int fd) {
    int code = 0;
    char* p = reinterpret_cast<char*>(&code);
    size_t got = 0;
    while (got < sizeof code) {
        ssize_t n = read(fd, p + got, sizeof code - got);
        if (n > 0) {
            got += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Nothing at all: a wake-up without a command.  Part of a code:
            // the rest is on its way, unless it never comes.
            if (got == 0) return;
            pollfd pfd{fd, POLLIN, 0};
            int ready = poll(&pfd, 1, 1000);
            if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
        }
        fputs("Read error from pipe!\n", stderr);
        answerCommand(ZSLValue(ZSLNull()));
        return;
    }
    if (code == C_END) {
        running_ = false;
        QCoreApplication::exit(0);
        return;
    }
    // The caller waits meanwhile: its values are read here, never changed
    // for good, and the copies are this thread's own.
    std::array<ZSLValue, 3> args{ZSLValue(ZSLNull()), ZSLValue(ZSLNull()), ZSLValue(ZSLNull())};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The caller has copied the last answer before it sent this command.
        answer_ = ZSLValue(ZSLNull());
        for (size_t k = 0; k < args.size(); ++k)
            args[k] = deepCopy(valueSlots_[k]);
    }
    ZSLValue result = runCommand(qtGui_, code, args);
    answerCommand(result);
}

ZSLValue ZGuiThread::runCommand(ZGuiQt* gui, int code, std::array<ZSLValue, 3>& a) {
    switch (code) {
    case C_SETCHARSET:
        return gui->SetCharset(a[0]);
    case C_SETKEYBOARD:
        return gui->SetKeyboard(a[0]);
    case C_SETMOUSE:
        return gui->SetMouse(a[0]);
    case C_DIALOG:
        return gui->Dialog(asTerm(a[0]), asPath(a[1]));
    case C_SHOWDIALOG:
        return gui->ShowDialog(asTerm(a[0]));
    case C_CLOSEDIALOG:
        return gui->CloseDialog(asTerm(a[0]));
    case C_REPLACEDIALOG:
        return gui->ReplaceDialog(asTerm(a[0]), asTerm(a[1]));
    case C_USERINPUT:
        return gui->UserInput(asTerm(a[0]));
    case C_QUERYDIALOG:
        return gui->QueryDialog(asTerm(a[0]));
    case C_CHANGEDIALOG:
        return gui->ChangeDialog(a[0], asTerm(a[1]));
    case C_QUERYWIDGET:
        return gui->QueryWidget(asTerm(a[0]), asTerm(a[1]));
    case C_CHANGEWIDGET:
        return gui->ChangeWidget(a[0], asTerm(a[1]), asTerm(a[2]));
    case C_CONTROLWIDGET:
        return gui->ControlWidget(a[0], asTerm(a[1]), asTerm(a[2]));
    case C_POLLINPUT:
        return gui->PollInput(asTerm(a[0]), a[1]);
    case C_HIDEDIALOG:
        return gui->HideDialog(asTerm(a[0]));
    case C_SCREENSHOT:
        return gui->ScreenShot(asTerm(a[0]), a[1]);
    case C_SETLANGUAGE:
        if (a[0].isNull() || !a[0]->isString()) return ZSLValue(ZSLNull());
        return gui->SetLanguage(ZSLString(static_cast<ZSLStringRep*>(a[0].rep())));
    default:
        fputs("Unhandled case in commandAvailable()\n", stderr);
        return ZSLValue(ZSLNull());
    }
}

void ZGuiThread::shutdown() {
    if (!uiThread_.joinable()) return;
    sendCommand(C_END);
    uiThread_.join();
}

ZSLValue ZGuiThread::call(int code, const ZSLValue& a, const ZSLValue& b, const ZSLValue& c) {
    // The UI thread copies the values while the caller waits, and gets
    // values of its own: reference counts are not shared between threads.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        valueSlots_ = {a, b, c};
    }
    return sendCommand(code);
}

ZSLValue ZGuiThread::Dialog(const ZSLTerm& widgetTerm, const ZSLPath& options) {
    return call(C_DIALOG, widgetTerm, options);
}
ZSLValue ZGuiThread::ScreenShot(const ZSLTerm& dialogId, const ZSLValue& fileName) {
    return call(C_SCREENSHOT, dialogId, fileName);
}
ZSLValue ZGuiThread::ShowDialog(const ZSLTerm& dialogId) {
    return call(C_SHOWDIALOG, dialogId);
}
ZSLValue ZGuiThread::HideDialog(const ZSLTerm& dialogId) {
    return call(C_HIDEDIALOG, dialogId);
}
ZSLValue ZGuiThread::CloseDialog(const ZSLTerm& dialogId) {
    return call(C_CLOSEDIALOG, dialogId);
}
ZSLValue ZGuiThread::ReplaceDialog(const ZSLTerm& showId, const ZSLTerm& closeId) {
    return call(C_REPLACEDIALOG, showId, closeId);
}
ZSLValue ZGuiThread::UserInput(const ZSLTerm& dialogId) {
    return call(C_USERINPUT, dialogId);
}
ZSLValue ZGuiThread::PollInput(const ZSLTerm& dialogId, const ZSLValue& accept) {
    return call(C_POLLINPUT, dialogId, accept);
}
ZSLValue ZGuiThread::ChangeDialog(const ZSLValue& values, const ZSLTerm& dialogId) {
    return call(C_CHANGEDIALOG, values, dialogId);
}
ZSLValue ZGuiThread::QueryDialog(const ZSLTerm& dialogId) {
    return call(C_QUERYDIALOG, dialogId);
}
ZSLValue ZGuiThread::SetCharset(const ZSLValue& charset) {
    return call(C_SETCHARSET, charset);
}
ZSLValue ZGuiThread::SetKeyboard(const ZSLValue& keyboard) {
    return call(C_SETKEYBOARD, keyboard);
}
ZSLValue ZGuiThread::SetMouse(const ZSLValue& mouse) {
    return call(C_SETMOUSE, mouse);
}
ZSLValue ZGuiThread::SetLanguage(const ZSLString& language) {
    return call(C_SETLANGUAGE, language);
}
ZSLValue ZGuiThread::QueryWidget(const ZSLTerm& widgetId, const ZSLTerm& dialogId) {
    return call(C_QUERYWIDGET, widgetId, dialogId);
}
ZSLValue ZGuiThread::ChangeWidget(const ZSLValue& value, const ZSLTerm& widgetId,
                                  const ZSLTerm& dialogId) {
    return call(C_CHANGEWIDGET, value, widgetId, dialogId);
}
ZSLValue ZGuiThread::ControlWidget(const ZSLValue& command, const ZSLTerm& widgetId,
                                   const ZSLTerm& dialogId) {
    return call(C_CONTROLWIDGET, command, widgetId, dialogId);
}
