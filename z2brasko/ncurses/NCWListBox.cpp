// List boxes: the current entry is the selection, kept in view when it is
// set from the script.
#include "NCWListBox.h"

#include <algorithm>

#include "ZGui.h"
#include "debugStream.h"

// Keeps one entry selected, following the menu cursor. While a menu exists its cursor is the
// authority and the entries' flags are brought up to date from it; without a menu the flags alone
// hold the selection. The menu may hold only part of the entries, so its indexes are offset by
// first.
NCWListBox::NCWListBox(ZGui* gui, const ZSLValue& id, NCWidget* parent, const std::string& label,
                       int rows, int width, bool notifyOn)
    : NCWSelectionBox(gui, id, parent, label, rows, width, notifyOn) {
    typeName = "NCWListBox";
}

bool NCWListBox::ItemIsSelected(const NCWItem* item) {
    if (!item) return false;
    if (!menu) return item->selected;
    z2nc::NCursesMenuItem* current = menu->currentItem();
    return current && first + current->index() == item->index;
}

void NCWListBox::CursorMovedTo(NCWItem& item) {
    for (const auto& entry : items)
        entry->selected = entry.get() == &item;
}

// Keeps the present start if the selected entry is already held, else puts that entry mid-way:
// entry 50 with 20 held starts at 40. The result is not bounded here, so entry 3 would give -7.
int32_t NCWListBox::FirstInMenu() {
    for (const auto& item : items) {
        if (!item->selected) continue;
        if (item->index >= first && item->index < first + HeldSize()) return first;
        return item->index - HeldSize() / 2;
    }
    return first;
}

void NCWListBox::FetchSelection() {
    if (!menu) return;
    z2nc::NCursesMenuItem* current = menu->currentItem();
    // An empty box's menu holds only its "---" line.
    if (!current || items.empty()) return;
    CursorMovedTo(*items[first + current->index()]);
}

void NCWListBox::SelectItem(NCWItem* item, bool) {
    if (!item) return;
    if (!menu) return CursorMovedTo(*item);
    ShowEntry(item->index);
}

// Reduces the flags to one selection: of several selected entries the last wins, and with none the
// first entry is taken.
void NCWListBox::ApplySelection() {
    if (!menu) return;
    NCWItem* chosen = nullptr;
    for (const auto& item : items) {
        if (!item->selected) continue;
        if (chosen) chosen->selected = false;
        chosen = item.get();
    }
    if (!chosen && !items.empty()) {
        chosen = items.front().get();
        chosen->selected = true;
    }
    if (chosen) SelectItem(chosen, true);
}

ZSLValue NCWListBox::getValue() {
    FetchSelection();
    for (const auto& item : items)
        if (item->selected) return ItemValue(*item);
    return ZSLNull();
}

// An id term is compared with entry ids, other values with entry texts. The first match is
// selected; without a match the selection stays.
void NCWListBox::setValue(const ZSLValue& value) {
    ZSLTerm id = ZGui::getIdTerm(value);
    std::string text = id.isNull() ? ZGui::getString(value, "") : std::string();
    for (const auto& item : items) {
        bool match = id.isNull() ? item->text == text
                                 : !item->id().isNull() && item->id()->equal(ZSLValue(id));
        if (!match) continue;
        SelectItem(item.get(), true);
        return;
    }
}

bool NCWListBox::HandleInput(int& key) {
    // Enter is reported as unhandled so that it can go on to the dialog.
    if (!menu || key == 10) return false;
    // Lifted only while the key is processed and restored on both paths, so that later cursor
    // changes made by code are quiet again.
    quiet = false;
    if (MovedByBox(key)) {
        quiet = true;
        return true;
    }
    int request = 0;
    int code = menu->processKey(key, request);
    quiet = true;
    if (code == E_UNKNOWN_COMMAND) {
        debugStream << "HandleInput"
                    << " "
                    << "*** NCWSelectionBox::E_UNKNOWN_COMMAND" << std::endl;
        return false;
    }
    return true;
}
