// The user interface of the text terminal: the curses application object
// and the abstract user interface in one.
#pragma once

#include <list>

#include "NCursesApplication.h"
#include "ZGui.h"

class NCDialog;
class ZWidget;

class ZGuiNcurses : public NCursesApplication, public ZGui {
  public:
    // A resized terminal or Ctrl-L: the title line and the dialog stack laid
    // out for the screen's size and drawn again.
    void layOutScreen(bool resized);
    ZGuiNcurses(int argc, char** argv);
    ~ZGuiNcurses() override;

    void init(bool wantColors) override;
    int titlesize() override;
    void title() override;
    int useSLKs() override;
    int run() override;
    void handleArgs(int argc, char** argv) override;

    bool inTestMode() const { return testMode; }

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
    ZSLValue QueryWidget(const ZSLTerm& widgetId, const ZSLTerm& dialogId) override;
    ZSLValue ChangeWidget(const ZSLValue& value, const ZSLTerm& widgetId,
                          const ZSLTerm& dialogId) override;
    ZSLValue ControlWidget(const ZSLValue& command, const ZSLTerm& widgetId,
                           const ZSLTerm& dialogId) override;
    void* openButtonGroup(const ZSLValue& id) override;
    void setCurrentButtonGroup(void* group) override;
    void* currentButtonGroup() override;
    void* findButtonGroup(const ZSLValue& id, bool create) override;
    void returnNow() override;

    NCDialog* findDialog(const ZSLTerm& dialogId);
    NCDialog* topDialog() const { return dialogs.empty() ? nullptr : dialogs.back(); }
    NCDialog* raiseDialog(NCDialog* dialog);
    NCDialog* lowerDialog(NCDialog* dialog);
    NCDialog* forgetDialog(NCDialog* dialog);

  private:
    // The widget of `dialog` that `widgetId` names, with the debug lines
    // every widget operation shares.
    ZWidget* lookUp(NCDialog* dialog, const ZSLTerm& widgetId);
    // What a script changed on a dialog on the screen is drawn at once, not
    // at the next wait for input.
    static void showChanges(NCDialog* dialog);

    bool testMode = false;
    std::list<NCDialog*> dialogs;
    // The dialog whose key loop runs now: the one a returning widget stops.
    NCDialog* inputDialog = nullptr;
};
