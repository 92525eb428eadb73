// The curses dialog: the root of a widget tree in a framed, centred panel of
// its own, with the dispatcher that reads keys while the script waits.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "NCWidget.h"
#include "NCursesPanel.h"

class NCButtonGroup;

class NCDialog : public NCWidget {
  public:
    NCDialog(ZGui* gui, const ZSLPath& options);
    ~NCDialog() override;

    void Show();
    void Hide();
    // Lays the dialog out again for the screen as it is now and draws it;
    // one that no longer fits shows why until the terminal is resized so
    // that it does.  A hidden dialog waits for its next Show.
    void LayOutAgain();
    void DoInput(bool wait);
    void SetDialogActive(bool on);
    void StopInput();
    ZWidget* FindWidget(const ZSLTerm& id);
    const ZSLTerm& DialogId() const { return dialogId; }
    int64_t DialogNumber() const { return number; }
    bool HasPanel() const { return panel != nullptr; }
    bool InputFailed() const { return dispatcher->InputFailed(); }

    ZSLValue getValue() override { return ZSLNull(); }
    void* ButtonGroupFor(ZSLValue& groupId) override;
    bool Init() override;
    bool CreateWin() override;
    bool DestroyWin() override { return true; }
    bool Redraw() override;
    bool Draw() override;
    bool HandleInput(int& key) override;
    void InputDone() override;
    bool InitLayout() override { return true; }

    void writeDebugForm(std::ostream& os) const override;

  private:
    // Screen-changing operations nest; the outermost one updates the screen.
    class RefreshNesting {
      public:
        explicit RefreshNesting(NCDialog& dialog) : dialog_(dialog) { ++dialog_.refreshDepth; }
        ~RefreshNesting();
        RefreshNesting(const RefreshNesting&) = delete;
        RefreshNesting& operator=(const RefreshNesting&) = delete;

      private:
        NCDialog& dialog_;
    };

    [[noreturn]] void refuseTooLarge();
    bool fitsScreen();
    // The "unable to layout" message, fitted to the screen, until a key:
    // the key read is returned.
    int showTooLarge(const char* whatNow);
    bool movePanel(int line, int column);
    static void touchEveryPanel();

    int64_t number;
    ZSLTerm dialogId{ZSLNull()};
    std::string frameTitle;
    z2nc::NCursesPanel* panel = nullptr;
    int refreshDepth = 0;
    // The screen the layout was made for.
    NCSize laidOutFor;
    std::vector<std::shared_ptr<NCButtonGroup>> buttonGroups;
};

std::ostream& operator<<(std::ostream& os, const NCDialog* dialog);
