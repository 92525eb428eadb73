// The one error type of the curses object layer and its panel, form and
// menu kinds; raised by value, never caught inside the program.
#pragma once

namespace z2nc {

class NCursesPanel;
class NCursesForm;
class NCursesMenu;

class NCursesException {
  public:
    NCursesException(const char* message, int errorCode) : errorCode(errorCode), message(message) {}
    virtual ~NCursesException() = default;
    virtual const char* className() const { return "NCursesWindow"; }

    int errorCode;
    const char* message;
};

class NCursesPanelException : public NCursesException {
  public:
    NCursesPanelException(const NCursesPanel* panel, int errorCode)
        : NCursesException("panel library error", errorCode), failedPanel(panel) {}
    const char* className() const override { return "NCursesPanel"; }

    const NCursesPanel* failedPanel;
};

class NCursesFormException : public NCursesException {
  public:
    NCursesFormException(const NCursesForm* form, int errorCode)
        : NCursesException("form library error", errorCode), failedForm(form) {}
    const char* className() const override { return "NCursesForm"; }

    const NCursesForm* failedForm;
};

class NCursesMenuException : public NCursesException {
  public:
    NCursesMenuException(const NCursesMenu* menu, int errorCode)
        : NCursesException("menu library error", errorCode), failedMenu(menu) {}
    const char* className() const override { return "NCursesMenu"; }

    const NCursesMenu* failedMenu;
};

// Makes an uncaught layer exception give the terminal back (endwin) and
// name itself on standard error before the program ends.
void installTerminateHandler();

} // namespace z2nc
