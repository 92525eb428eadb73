// The form widgets' window: made from the fields, posted again at every
// redraw, saved from and dropped at every layout.
#include "NCWFormWidget.h"

using z2nc::NCursesForm;

void NCWFormWidget::makeForm() {
    const NCRect& r = rect();
    int lines = static_cast<int>(r.Sze.H());
    int columns = static_cast<int>(r.Sze.W());
    int top = static_cast<int>(r.Pos.L());
    int left = static_cast<int>(r.Pos.C());
    if (parent)
        form = new NCursesForm(fields, *parent->Win(), lines, columns, top, left, 'r', false, true);
    else
        form = new NCursesForm(fields, lines, columns, top, left, false, true);
    win.reset(form);
}

bool NCWFormWidget::DestroyWin() {
    if (form) saveFormState();
    win.reset();
    form = nullptr;
    fields = nullptr;
    return true;
}

bool NCWFormWidget::Redraw() {
    if (!win) return false;
    SetBackground();
    win->erase();
    form->post();
    Draw();
    return true;
}
