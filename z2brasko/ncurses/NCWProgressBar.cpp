// Every change of the bar reaches the screen at once, without waiting for
// input; the filled cells are reckoned in 64 bits so any maximum fits.
#include "NCWProgressBar.h"

#include <algorithm>

#include "ZGui.h"
#include "labelText.h"

using z2nc::NCursesFormField;

// Shows a label and a bar that is redrawn on each new value. The label sits in a form field, while
// the bar is drawn by hand on the line below it. The maximum is brought into 1 to INT32_MAX, with
// 100 for zero or less, so the division in the drawing is always defined.
NCWProgressBar::NCWProgressBar(ZGui* gui, const ZSLValue& id, NCWidget* parent,
                               const std::string& text, int64_t maximum)
    : NCWFormWidget(gui, id, parent), label(text),
      maxValue(maximum <= 0 || maximum > INT32_MAX ? (maximum <= 0 ? 100 : INT32_MAX)
                                                   : static_cast<int32_t>(maximum)) {
    SetSelectable(false);
    typeName = "NCWProgressBar";
}

// Drops the form while labelBuf still exists; the base class would do it only after this class's
// members are gone.
NCWProgressBar::~NCWProgressBar() {
    win.reset();
}

bool NCWProgressBar::InitLayout() {
    minSize() = NCSize(2, 10);
    return true;
}

bool NCWProgressBar::CreateWin() {
    if (form) return true;
    const NCRect& in = inner();
    int line = static_cast<int>(in.Pos.L());
    int column = static_cast<int>(in.Pos.C());
    int width = std::max(static_cast<int>(in.Sze.W()) - column, 1);
    fields = new NCursesFormField*[2]();
    fields[0] = new NCursesFormField(1, width, line, column);
    // The default-made field ends the list for the form.
    fields[1] = new NCursesFormField();
    labelBuf = printableText(label);
    fields[0]->optionsOff(O_ACTIVE | O_EDIT);
    fields[0]->setValue(labelBuf.c_str());
    barWidth = width;
    makeForm();
    return true;
}

bool NCWProgressBar::Draw() {
    if (!win) return false;
    win->move(static_cast<int>(inner().Pos.L()) + 1, static_cast<int>(inner().Pos.C()));
    // With 40 cells, progress 25 of 100 fills 40 * 25 / 100 = 10. The division rounds down, so the
    // last cell fills only at the maximum.
    int64_t filled = static_cast<int64_t>(barWidth) * progress / maxValue;
    for (int32_t cell = 0; cell < barWidth; ++cell)
        win->addch(cell < filled ? ACS_CKBOARD : '_');
    return true;
}

void NCWProgressBar::setValue(const ZSLValue& value) {
    int64_t v = ZGui::getInteger(value, 0);
    progress = static_cast<int32_t>(std::clamp<int64_t>(v, 0, maxValue));
    Draw();
    if (win) RootWin()->refresh();
}

void NCWProgressBar::setLabel(const ZSLValue& value) {
    label = ZGui::getString(value, "");
    // Without a window the new text is just kept, and CreateWin puts it into the field later.
    if (!win) return;
    std::string copy = printableText(label);
    fields[0]->setValue(copy.c_str());
    labelBuf = copy;
}
