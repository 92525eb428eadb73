// The widgets drawn as a curses form of fields (the text entry and the
// progress bar): the form is their window, made and dropped with it.
#pragma once

#include "NCWidget.h"
#include "NCursesForm.h"

class NCWFormWidget : public NCWidget {
  public:
    using NCWidget::NCWidget;

    bool DestroyWin() override;
    bool Redraw() override;

  protected:
    // Keeps what the form holds before it goes.
    virtual void saveFormState() {}
    // Puts `fields` into a form over the widget's rectangle, in the
    // parent's window when there is one; the form becomes the window.
    void makeForm();

    // Owned by the form, which deletes the fields and the array with itself.
    z2nc::NCursesFormField** fields = nullptr;
    z2nc::NCursesForm* form = nullptr;
};
