// The thread proxy: a user interface whose operations run on the Qt front-end
// in a UI thread of its own, one command at a time, while the caller waits.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ZGui.h"

class ZGuiQt;

class ZGuiThread : public ZGui {
  public:
    // Command codes written to the pipe.
    enum Code {
        C_SETCHARSET = 0,
        C_SETKEYBOARD = 1,
        C_SETMOUSE = 2,
        C_DIALOG = 3,
        C_SHOWDIALOG = 4,
        C_CLOSEDIALOG = 5,
        C_REPLACEDIALOG = 6,
        C_USERINPUT = 7,
        C_QUERYDIALOG = 8,
        C_CHANGEDIALOG = 9,
        C_QUERYWIDGET = 10,
        C_CHANGEWIDGET = 11,
        C_CONTROLWIDGET = 12,
        C_POLLINPUT = 13,
        C_HIDEDIALOG = 14,
        C_SCREENSHOT = 15,
        C_END = 16,
        C_SETLANGUAGE = 17
    };

    // Starts the UI thread and returns once the Qt front-end exists in it.
    ZGuiThread(int argc, char** argv);
    ~ZGuiThread() override;

    void shutdown() override;
    ZSLValue Dialog(const ZSLTerm& widgetTerm, const ZSLPath& options) override;
    ZSLValue ScreenShot(const ZSLTerm& dialogId, const ZSLValue& fileName) override;
    ZSLValue ShowDialog(const ZSLTerm& dialogId) override;
    ZSLValue HideDialog(const ZSLTerm& dialogId) override;
    ZSLValue CloseDialog(const ZSLTerm& dialogId) override;
    ZSLValue ReplaceDialog(const ZSLTerm& showId, const ZSLTerm& closeId) override;
    ZSLValue UserInput(const ZSLTerm& dialogId) override;
    ZSLValue PollInput(const ZSLTerm& dialogId, const ZSLValue& accept) override;
    ZSLValue ChangeDialog(const ZSLValue& values, const ZSLTerm& dialogId) override;
    ZSLValue QueryDialog(const ZSLTerm& dialogId) override;
    ZSLValue SetCharset(const ZSLValue& charset) override;
    ZSLValue SetKeyboard(const ZSLValue& keyboard) override;
    ZSLValue SetMouse(const ZSLValue& mouse) override;
    // Qt reads the environment in its own thread: LANG changes there.
    ZSLValue SetLanguage(const ZSLString& language) override;
    ZSLValue QueryWidget(const ZSLTerm& widgetId, const ZSLTerm& dialogId) override;
    ZSLValue ChangeWidget(const ZSLValue& value, const ZSLTerm& widgetId,
                          const ZSLTerm& dialogId) override;
    ZSLValue ControlWidget(const ZSLValue& command, const ZSLTerm& widgetId,
                           const ZSLTerm& dialogId) override;
    // Only Qt widgets use these, and they talk to ZGuiQt directly.
    void* openButtonGroup(const ZSLValue&) override { return nullptr; }
    void setCurrentButtonGroup(void*) override {}
    void* currentButtonGroup() override { return nullptr; }
    void* findButtonGroup(const ZSLValue&, bool) override { return nullptr; }
    void returnNow() override {}

    // Runs one command with the arguments in the slots; its result.
    ZSLValue sendCommand(int code);
    bool uiRunning() const;

  private:
    ZSLValue call(int code, const ZSLValue& a = ZSLValue(ZSLNull()),
                  const ZSLValue& b = ZSLValue(ZSLNull()), const ZSLValue& c = ZSLValue(ZSLNull()));
    void uiMain();
    void commandAvailable(int fd);
    ZSLValue runCommand(ZGuiQt* gui, int code, std::array<ZSLValue, 3>& args);
    void answerCommand(const ZSLValue& result);

    int readFd_ = -1;
    int writeFd_ = -1;
    // The options for Qt, which keeps a reference to the count.
    int argc_;
    std::vector<std::string> words_;
    std::vector<char*> argv_;
    ZGuiQt* qtGui_ = nullptr;
    std::array<ZSLValue, 3> valueSlots_{ZSLValue(ZSLNull()), ZSLValue(ZSLNull()),
                                        ZSLValue(ZSLNull())};
    ZSLValue answer_{ZSLNull()};
    bool running_ = false;
    std::thread uiThread_;
    mutable std::mutex mutex_;
    std::condition_variable cond_;
    // Every wait has its predicate: the caller's command number against the
    // last one answered.
    uint64_t sent_ = 0;
    // Written under the mutex; also read without it while the caller spins.
    std::atomic<uint64_t> answered_{0};
    bool started_ = false;
    bool ended_ = false;
};
