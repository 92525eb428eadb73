// Buttons: a push button ends the wait with its id, a check box toggles,
// a radio button checks itself and unchecks the group's previous one.
#include "NCWPushbutton.h"

#include <algorithm>

#include "NCButtonGroup.h"
#include "ZGui.h"
#include "labelText.h"

namespace {
// Implements the three kinds of button over a shared idea: Enter or space presses, and other keys
// are returned as unhandled. A push button reports its id to the interface, while toggles change
// their checked state and redraw. A radio button also tells its group of each change it makes
// itself, and the group can clear it through Uncheck. Draw does nothing without a window, so state
// may change before one exists.
bool isPressKey(int key) {
    return key == 10 || key == 32;
}
int line(NCWidget& w) {
    return static_cast<int>(w.inner().Pos.L());
}
int column(NCWidget& w) {
    return static_cast<int>(w.inner().Pos.C());
}
} // namespace

NCWPushbutton::NCWPushbutton(ZGui* gui, const ZSLValue& id, NCWidget* parent,
                             const std::string& text)
    : NCWidget(gui, id, parent), label(text) {
    SetSelectable(true);
    StripShortcut(label);
    typeName = "NCWPushbutton";
}

bool NCWPushbutton::InitLayout() {
    // Two columns go to the marks and the whole is capped at 30: a label of 10 columns asks for
    // 12, one of 40 for 30.
    minSize() = NCSize(1, static_cast<uint32_t>(std::min(textColumns(label) + 2, 30)));
    return true;
}

bool NCWPushbutton::Draw() {
    if (!win) return false;
    win->erase();
    win->addstr(line(*this), column(*this), IsSelectable() ? "[]" : "<>");
    // Cut to the columns between the two marks.
    int room = static_cast<int>(inner().Sze.W()) - 2;
    std::string shown = cutToColumns(printableText(label), std::max(room, 0));
    // Inserting between the marks pushes the closing one right, so <> with OK becomes <OK>. The
    // cut above keeps that mark inside the window.
    if (!shown.empty()) win->insstr(line(*this), column(*this) + 1, shown.c_str());
    return true;
}

bool NCWPushbutton::HandleInput(int& key) {
    if (!isPressKey(key)) return false;
    gui()->returnUserInput(id());
    return true;
}

void NCWPushbutton::setLabel(const ZSLValue& value) {
    label = ZGui::getString(value, "");
    StripShortcut(label);
    Draw();
}

// ---------------------------------------------------------------- toggles

NCWToggle::NCWToggle(ZGui* gui, const ZSLValue& id, NCWidget* parent, const std::string& text,
                     bool on, const char* markSet)
    : NCWidget(gui, id, parent), label(text), checked(on), marks(markSet) {
    StripShortcut(label);
}

// Adds three columns for the mark and limits the total to the room a label may have.
bool NCWToggle::InitToggleLayout() {
    int columns = std::min(textColumns(label) + 3, labelRoom());
    minSize() = NCSize(1, static_cast<uint32_t>(columns));
    return true;
}

bool NCWToggle::Draw() {
    if (!win) return false;
    win->erase();
    // marks: selectable checked, unchecked; unselectable checked, unchecked.
    const char* mark = marks + (IsSelectable() ? 0 : 8) + (checked ? 0 : 4);
    int room = static_cast<int>(inner().Sze.W()) - 3;
    // Each mark takes four bytes with its terminator, so an unselectable, unchecked toggle reads
    // at 8 + 4 = 12. Exactly three characters are copied.
    std::string text = std::string(mark, 3) + cutToColumns(printableText(label), std::max(room, 0));
    win->addstr(line(*this), column(*this), text.c_str());
    return true;
}

void NCWToggle::setValue(const ZSLValue& value) {
    setChecked(ZGui::getBool(value, false));
}

void NCWToggle::setEnabling(bool on) {
    enabled = on;
    SetSelectable(on);
}

void NCWToggle::setChecked(bool on) {
    if (on == checked) return;
    checked = on;
    Draw();
}

NCWCheckbox::NCWCheckbox(ZGui* gui, const ZSLValue& id, NCWidget* parent, const std::string& text,
                         bool on)
    : NCWToggle(gui, id, parent, text, on, "[X]\0[ ]\0<x>\0< >") {
    SetSelectable(true);
    typeName = "NCWCheckbox";
}

bool NCWCheckbox::HandleInput(int& key) {
    if (!isPressKey(key)) return false;
    checked = !checked;
    Draw();
    return true;
}

NCWRadiobutton::NCWRadiobutton(ZGui* gui, const ZSLValue& id, NCWidget* parent,
                               const ZSLValue& group_, const std::string& text, bool on)
    : NCWToggle(gui, id, parent, text, on, "(X)\0( )\0<x>\0< >"), groupId(group_) {
    if (parent) {
        // The lookup may fill in groupId when the button named no group. Holding a shared pointer
        // keeps the group alive as long as the button.
        if (auto* found = static_cast<NCButtonGroup*>(parent->ButtonGroupFor(groupId)))
            group = found->shared_from_this();
    }
    // Called for unchecked buttons too, so the group hears of every member.
    if (group) group->setCurrent(this, checked);
    typeName = "NCWRadiobutton";
}

// Tells the group that this button is no longer current before its pointer goes stale.
NCWRadiobutton::~NCWRadiobutton() {
    if (group) group->setCurrent(this, false);
}

bool NCWRadiobutton::InitLayout() {
    InitToggleLayout();
    // Applies the enabled state again at each layout.
    SetSelectable(enabled);
    return true;
}

// Pressing a checked button consumes the key but changes nothing, so a choice cannot be cleared
// from the keyboard.
bool NCWRadiobutton::HandleInput(int& key) {
    if (!isPressKey(key)) return false;
    if (!checked) {
        checked = true;
        if (group) group->setCurrent(this, true);
        Draw();
    }
    return true;
}

// An unchanged state returns early, without telling the group or redrawing.
void NCWRadiobutton::setChecked(bool on) {
    if (on == checked) return;
    checked = on;
    if (group) group->setCurrent(this, on);
    Draw();
}

// Leaves the group untouched, unlike setChecked(false), which would report back to it.
void NCWRadiobutton::Uncheck() {
    checked = false;
    Draw();
}
