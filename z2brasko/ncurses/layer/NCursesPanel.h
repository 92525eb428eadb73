// A window in the curses panel stack, so that overlapping dialogs are
// composed in stacking order; its record in the panel's user pointer leads
// back to the object.
#pragma once

#include "NCursesWindow.h"

namespace z2nc {

class NCursesPanel : public NCursesWindow {
  public:
    struct UserRecord {
        void* userData;
        NCursesPanel* object;
        const void* cursesOwner;
    };

    // A panel over the standard screen.
    NCursesPanel();
    NCursesPanel(int lines, int columns, int beginLine, int beginColumn);
    ~NCursesPanel() noexcept(false) override;

    int mvwin(int line, int column) override;
    int refresh() override;
    int noutrefresh() override;
    virtual void frame(const char* title = nullptr, const char* bottomTitle = nullptr);
    virtual void boldFrame(const char* title = nullptr, const char* bottomTitle = nullptr);
    virtual void drawLabels(const char* top, const char* bottom);
    virtual void centerText(int line, const char* text);

    void show();
    void hide();
    void top();
    void bottom();
    bool hidden() const;
    int resize(int lines, int columns);
    static int redrawAll();
    [[noreturn]] void above() const;
    [[noreturn]] void below() const;
    void checkError(int code) const;

    void* userData() const;
    void setUserData(void* pointer);

  private:
    void attachPanel();
    [[noreturn]] void raisePanelError(int code) const;

    PANEL* cursesPanel = nullptr;
};

} // namespace z2nc
