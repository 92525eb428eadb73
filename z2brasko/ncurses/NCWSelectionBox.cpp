// Selection boxes: entries are stored flags until the menu exists, the
// menu's state while it does, and move back into the flags at every query
// and re-layout, so the user's choice survives.
#include "NCWSelectionBox.h"

#include <algorithm>
#include <cctype>

#include "ZGui.h"
#include "debugStream.h"
#include "labelText.h"

using z2nc::NCursesMenu;
using z2nc::NCursesMenuItem;

// Lets the user toggle several entries of a list that may be much longer than the curses menu
// showing it. The entries live in one vector, and the menu holds a contiguous chunk of them
// starting at `first`, so a menu index plus `first` is an entry index. InitLayout measures,
// CreateWin builds the chunk, and Redraw posts it and loads the stored flags. A key goes through
// HandleInput to MovedByBox, which either moves the cursor itself or has Hold bring the right
// chunk in before the menu gets the key. DestroyWin reads the flags back before the menu goes.
NCWItem::NCWItem(ZGui* gui, const ZSLValue& id, const std::string& itemText, int position,
                 bool isSelected, NCWSelectionBox* box)
    : ZWidget(gui, id, nullptr), text(itemText), index(position), selected(isSelected), owner(box) {
}

ZSLValue NCWItem::getValue() {
    return ZSLBoolean(owner->ItemIsSelected(this));
}

NCWSelectionBox::NCWSelectionBox(ZGui* gui, const ZSLValue& id, NCWidget* parent,
                                 const std::string& text, int rows, int width, bool notifyOn)
    : NCWidget(gui, id, parent), label(text), visibleRows(rows), itemWidth(width),
      notify(notifyOn) {
    setFramed(true);
    typeName = "NCWSelectionBox";
}

NCWSelectionBox::~NCWSelectionBox() {
    // The menu deletes its items; without one they are still ours.
    if (menu) {
        win.reset();
        menu = nullptr;
        menuItems = nullptr;
    }
    DeleteMenuItems();
}

std::vector<ZWidget*> NCWSelectionBox::children() {
    std::vector<ZWidget*> list;
    for (const auto& item : items)
        list.push_back(item.get());
    return list;
}

void NCWSelectionBox::AddItem(const ZSLTerm& item) {
    if (win) return NCWidget::AddItem(item);
    ZSLTerm id = ZGui::getIdArg(item, 0);
    // The id is optional and shifts the rest: with one, the text is argument 1 and the flag
    // argument 2; without, they are 0 and 1.
    int i = id.isNull() ? 0 : 1;
    ZGui* ui = gui();
    std::string text = ui ? ui->getStringArg(item, i, "") : "";
    bool on = ui ? ui->getBoolArg(item, i + 1, false) : false;
    items.push_back(std::make_unique<NCWItem>(ui, id.isNull() ? ZSLValue(ZSLNull()) : ZSLValue(id),
                                              text, static_cast<int>(items.size()), on, this));
}

void NCWSelectionBox::DeleteMenuItems() {
    if (!menuItems) return;
    for (size_t k = 0; menuItems[k]; ++k) {
        // Asked before the delete, while the item still exists. The item without a curses item
        // ends the list and fills the array's last slot, so reading on after it would leave the
        // array.
        bool last = !menuItems[k]->getItem();
        delete menuItems[k];
        if (last) break;
    }
    delete[] menuItems;
    menuItems = nullptr;
}

// A box 40 rows high holds 1024 entries, one of 400 rows holds 1200.
int32_t NCWSelectionBox::HeldSize() const {
    // A page either side of the view, however tall the box is.
    return std::max(chunkSize, 3 * static_cast<int32_t>(rect().Sze.H()));
}

// Near the end of the list the chunk is shorter: with 3000 entries and `first` at 2500 it is 500.
int32_t NCWSelectionBox::ChunkCount() const {
    return std::min(static_cast<int32_t>(items.size()) - first, HeldSize());
}

// Relies on an entry's index being its place in the vector, which AddItem sees to.
NCursesMenuItem* NCWSelectionBox::MenuItemOf(const NCWItem* item) const {
    if (!menu || !item || item->index < first || item->index >= first + ChunkCount())
        return nullptr;
    return menuItems[item->index - first];
}

// Call this only while no menu exists, since it first frees the array that a menu would own. A
// negative width limit leaves the names uncut. An empty list gets one placeholder line that cannot
// be selected.
void NCWSelectionBox::BuildMenuItems(int widthLimit, int32_t from, int32_t count, int32_t extra) {
    DeleteMenuItems();
    if (items.empty()) {
        menuItems = new NCursesMenuItem*[2]();
        menuItems[0] = new NCursesMenuItem("---");
        menuItems[0]->optionsOff(O_SELECTABLE);
        menuItems[1] = new NCursesMenuItem();
        return;
    }
    // For 1024 entries from 0 and an extra one at 1500 the array has 1026 slots: the extra in slot
    // 1024, the end item in 1025.
    bool withExtra = extra >= 0 && (extra < from || extra >= from + count);
    menuItems = new NCursesMenuItem*[count + (withExtra ? 2 : 1)]();
    int32_t k = 0;
    auto add = [&](NCWItem& item) {
        std::string name = widthLimit < 0 ? printableText(item.text)
                                          : cutToColumns(printableText(item.text), widthLimit);
        // The library refuses an empty name: a blank stands for it.
        item.menuName = name.empty() ? " " : name;
        // Curses keeps a pointer to the name and makes no copy, so the string has to live in the
        // entry as long as the menu item does.
        menuItems[k++] = new NCursesMenuItem(item.menuName.c_str());
    };
    for (int32_t i = from; i < from + count; ++i)
        add(*items[i]);
    if (withExtra) add(*items[extra]);
    menuItems[k] = new NCursesMenuItem();
}

bool NCWSelectionBox::InitLayout() {
    // Without a width limit the entries add no width: one blank each.  The
    // size is that of the first chunk with the widest entry, which is what
    // every chunk needs at most.
    int limit = itemWidth == 0 ? 1 : itemWidth;
    // Starting below zero lets even an empty text become the widest. With no entries it stays at
    // -1, which BuildMenuItems takes as no extra entry.
    int32_t widest = -1;
    int widestColumns = -1;
    for (const auto& item : items) {
        int columns = textColumns(cutToColumns(printableText(item->text), limit));
        if (columns > widestColumns) {
            widestColumns = columns;
            widest = item->index;
        }
    }
    BuildMenuItems(limit, 0, std::min(static_cast<int32_t>(items.size()), chunkSize), widest);
    int rows = 0;
    int columns = 0;
    NCursesMenu::requiredSize(rows, columns, menuItems, visibleRows, 1, true);
    DeleteMenuItems();
    // The entries add no width here, so the title decides: a label of 5 columns asks for at least
    // 7.
    if (itemWidth == 0) columns = std::max(columns, textColumns(label) + 2);
    minSize() = NCSize(static_cast<uint32_t>(std::max(rows, 1)),
                       static_cast<uint32_t>(std::max(columns, 1)));
    SetSelectable(!items.empty());
    setStretchable(true);
    return true;
}

bool NCWSelectionBox::CreateWin() {
    if (menu) return true;
    const NCRect& r = rect();
    int lines = static_cast<int>(r.Sze.H());
    int columns = static_cast<int>(r.Sze.W());
    int top = static_cast<int>(r.Pos.L());
    int left = static_cast<int>(r.Pos.C());
    // Keeps the chunk full at the end of the list: with 3000 entries and 1024 held, `first` is at
    // most 1976.
    first = std::clamp<int32_t>(
        FirstInMenu(), 0, std::max<int32_t>(static_cast<int32_t>(items.size()) - HeldSize(), 0));
    BuildMenuItems(std::max(columns - 3, 1), first, ChunkCount());
    if (parent)
        menu = new NCursesMenu(menuItems, *parent->Win(), lines, columns, top, left, 'r',
                               std::max(lines - 2, 1), 0, true, true);
    else
        menu = new NCursesMenu(menuItems, lines, columns, top, left, visibleRows, 0, true, true);
    // win and menu are one object, owned by win, so menu and menuItems must be cleared whenever
    // win is reset.
    win.reset(menu);
    return true;
}

bool NCWSelectionBox::DestroyWin() {
    if (menu) {
        // The toggles exist only in the menu's items by now, and `first` must still be the value
        // this menu was built with.
        FetchSelection();
        win.reset();
        menu = nullptr;
        menuItems = nullptr;
    }
    return true;
}

bool NCWSelectionBox::RedrawMenu(bool multiValued) {
    if (!win) return false;
    win->bkgdset(COLOR_PAIR(2));
    win->erase();
    // Curses refuses option changes on a posted menu, so this comes before post.
    if (multiValued && (menu->options() & O_ONEVALUE)) menu->optionsOff(O_ONEVALUE);
    menu->setItemInitCallback(OnItemInit, this);
    menu->post();
    SetBackground();
    // In a multi-valued box this depends on the option cleared above: curses refuses to set item
    // values while O_ONEVALUE is on.
    ApplySelection();
    Draw();
    return true;
}

bool NCWSelectionBox::Redraw() {
    return RedrawMenu(true);
}

bool NCWSelectionBox::Draw() {
    if (!win) return false;
    win->border();
    win->addstr(0, 1, printableText(label).c_str(), static_cast<int>(inner().Sze.W()));
    DrawCurrentMark();
    // Painting the title and the mark moved the cursor, so it is put back last.
    menu->positionCursor();
    return true;
}

void NCWSelectionBox::DrawCurrentMark() {
    // The library always marks the entry under the cursor, toggled or not:
    // in a multi-valued box a toggle would change nothing on the screen.
    if (!menu || (menu->options() & O_ONEVALUE)) return;
    NCursesMenuItem* current = menu->currentItem();
    z2nc::NCursesWindow* items = menu->getSubWindow();
    if (!current || !items || !(current->options() & O_SELECTABLE)) return;
    int row = current->index() - menu->getTopRow();
    std::string mark = menu->mark() ? menu->mark() : "";
    if (row < 0 || row >= items->height() || mark.empty()) return;
    // Blanks of the same length wipe the mark the library drew without shifting the name beside
    // it.
    if (!current->value()) mark.assign(mark.size(), ' ');
    chtype previous = ::getattrs(items->window());
    items->attrset(static_cast<int>(current->value() ? menu->fore() : menu->back()));
    items->addstr(row, 0, mark.c_str());
    items->attrset(static_cast<int>(previous));
}

void NCWSelectionBox::setLabel(const ZSLValue& value) {
    label = ZGui::getString(value, "");
    Draw();
}

// Curses calls this when the menu is posted and when its current item changes. `quiet` keeps the
// moves made by the box itself from being reported.
void NCWSelectionBox::OnItemInit(void* box, NCursesMenuItem*) {
    auto* self = static_cast<NCWSelectionBox*>(box);
    if (self->notify && !self->quiet) self->gui()->returnUserInput(self->getValue());
}

int32_t NCWSelectionBox::CursorEntry() const {
    NCursesMenuItem* current = menu ? menu->currentItem() : nullptr;
    return current ? first + current->index() : 0;
}

int32_t NCWSelectionBox::TopEntry() const {
    return menu ? first + menu->getTopRow() : 0;
}

// At least 1, so that the clamp in Hold gets a lower bound no greater than its upper one.
int32_t NCWSelectionBox::ShownRows() const {
    int rows = 0;
    int columns = 0;
    if (menu) menu->format(rows, columns);
    return std::max(rows, 1);
}

void NCWSelectionBox::Hold(int32_t top, int32_t cursor) {
    auto total = static_cast<int32_t>(items.size());
    if (!menu || total == 0) return;
    int32_t rows = ShownRows();
    cursor = std::clamp<int32_t>(cursor, 0, total - 1);
    // The cursor stays in view: at entry 50 with 20 rows the top may be 31 to 50. The next line
    // then leaves no blank rows at the end; with 60 entries the top is at most 40.
    top = std::clamp<int32_t>(top, std::max(cursor - rows + 1, 0), cursor);
    top = std::min(top, std::max(total - rows, 0));
    // A page either side of the view: every key the menu is given then
    // moves within what it holds.
    int32_t from = std::max(top - rows, 0);
    int32_t to = std::min(top + 2 * rows, total);
    bool wasQuiet = quiet;
    quiet = true;
    // DestroyWin comes first because it saves the toggles by the old `first`, which is changed
    // only afterwards.
    if (from < first || to > first + ChunkCount()) {
        DestroyWin();
        CursorMovedTo(*items[cursor]);
        // Centres the view in the chunk: top 2000, 20 rows and 1024 held give 1498, so the view
        // starts at menu row 502. CreateWin clamps this at the ends of the list.
        first = top - (HeldSize() - rows) / 2;
        CreateWin();
        Redraw();
    }
    // The top row comes first: setting it moves the current item there.
    if (menu->getTopRow() != top - first) menu->setTopRow(top - first);
    quiet = wasQuiet;
    NCursesMenuItem* item = menuItems[cursor - first];
    if (menu->currentItem() != item) menu->setCurrentItem(*item);
    Draw();
}

// With entries 10 to 14 in view, 17 scrolls the top to 13, 7 scrolls it to 7, and 12 scrolls
// nothing.
void NCWSelectionBox::ShowEntry(int32_t index) {
    if (!menu || items.empty()) return;
    int32_t top = TopEntry();
    int32_t rows = ShownRows();
    if (index < top)
        top = index;
    else if (index >= top + rows)
        top = index - rows + 1;
    Hold(top, index);
}

// Scrolling or rebuilding can change the menu's current item several times, so all of it runs
// quietly and the entries before and after are compared.
void NCWSelectionBox::MoveCursorByKey(int32_t index) {
    int32_t before = CursorEntry();
    bool wasQuiet = quiet;
    quiet = true;
    ShowEntry(index);
    quiet = wasQuiet;
    if (notify && !quiet && CursorEntry() != before) gui()->returnUserInput(getValue());
}

int32_t NCWSelectionBox::FindMatch(int32_t from, int32_t step, int32_t count) const {
    auto total = static_cast<int32_t>(items.size());
    if (total == 0) return -1;
    // The menu library's own rule: the start of the text, letters in
    // either case.
    auto starts = [this](const std::string& text) {
        if (text.size() < pattern.size()) return false;
        for (size_t k = 0; k < pattern.size(); ++k) {
            auto a = static_cast<unsigned char>(text[k]);
            auto b = static_cast<unsigned char>(pattern[k]);
            // Bytes above 127 must match exactly; folding the case of single bytes would be wrong
            // inside a multibyte character.
            if (a != b && (a > 127 || b > 127 || std::toupper(a) != std::toupper(b))) return false;
        }
        return true;
    };
    // Brings a start outside the list back into it, also from below: -1 of 10 entries becomes 9.
    int32_t at = ((from % total) + total) % total;
    for (int32_t n = 0; n < count; ++n, at = (at + step + total) % total)
        if (starts(items[at]->text)) return at;
    return -1;
}

// Returns true for a search key even when nothing matches. A space cannot become part of the
// pattern, because HandleInput takes it as the toggle first.
bool NCWSelectionBox::Searched(int key, int request) {
    auto total = static_cast<int32_t>(items.size());
    int32_t at = CursorEntry();
    int32_t found = -1;
    if (request == REQ_CLEAR_PATTERN) {
        pattern.clear();
        return true;
    }
    if (request == REQ_NEXT_MATCH || request == REQ_PREV_MATCH) {
        // A repeated search starts one step on and covers one entry less than the list, so the
        // entry under the cursor is not found again.
        int32_t step = request == REQ_NEXT_MATCH ? 1 : -1;
        // With nothing typed, the next or previous entry.
        if (pattern.empty())
            found = at + step >= 0 && at + step < total ? at + step : -1;
        else
            found = FindMatch(at + step, step, total - 1);
    } else if (request == REQ_BACK_PATTERN) {
        if (pattern.empty()) return true;
        pattern.pop_back();
        found = FindMatch(at - 1, -1, total);
    } else if (key == request && key >= 0 && key < 256 && std::isprint(key)) {
        // A new character starts from the entry under the cursor.
        pattern.push_back(static_cast<char>(key));
        found = FindMatch(at, 1, total);
    } else {
        return false;
    }
    // A failed search forgets the typed text, so the next character starts a new one.
    if (found < 0)
        pattern.clear();
    else
        MoveCursorByKey(found);
    return true;
}

// True means the key is done with. False leaves it to the menu, and any text typed for a search is
// dropped.
bool NCWSelectionBox::MovedByBox(int key) {
    if (!menu || items.empty()) return false;
    int request = menu->mapKey(key);
    if (Searched(key, request)) return true;
    pattern.clear();
    if (request == REQ_FIRST_ITEM || request == REQ_LAST_ITEM) {
        MoveCursorByKey(request == REQ_FIRST_ITEM ? 0 : static_cast<int32_t>(items.size()) - 1);
        return true;
    }
    // Nothing moves on the screen here: this only makes sure the menu has a page on both sides
    // before it gets the key.
    Hold(TopEntry(), CursorEntry());
    return false;
}

bool NCWSelectionBox::HandleInput(int& key) {
    if (!menu) return false;
    // Moves are reported only while a key is handled, so each way out below sets `quiet` again.
    quiet = false;
    int request = 0;
    int code;
    if (key == 10 || key == 32) {
        pattern.clear();
        request = REQ_TOGGLE_ITEM;
        code = menu->processRequest(key, request);
    } else if (MovedByBox(key)) {
        quiet = true;
        return true;
    } else {
        code = menu->processKey(key, request);
    }
    quiet = true;
    if (code == E_UNKNOWN_COMMAND) {
        debugStream << "HandleInput"
                    << " "
                    << "*** NCWSelectionBox::E_UNKNOWN_COMMAND " << request << std::endl;
        return false;
    }
    // The library has redrawn the current entry with its own mark, which may not fit the toggle
    // state.
    DrawCurrentMark();
    return true;
}

bool NCWSelectionBox::ItemIsSelected(const NCWItem* item) {
    if (!item) return false;
    NCursesMenuItem* inMenu = MenuItemOf(item);
    return inMenu ? inMenu->value() : item->selected;
}

// Writes to one place only: for an entry in the menu the stored flag stays behind until
// FetchSelection copies the menu's value.
void NCWSelectionBox::SelectItem(NCWItem* item, bool on) {
    if (!item) return;
    if (NCursesMenuItem* inMenu = MenuItemOf(item))
        inMenu->setValue(on);
    else
        item->selected = on;
}

// Entries outside the chunk need nothing, as their stored flag is their state.
void NCWSelectionBox::ApplySelection() {
    if (!menu) return;
    for (int32_t i = first; i < first + ChunkCount(); ++i)
        SelectItem(items[i].get(), items[i]->selected);
}

void NCWSelectionBox::FetchSelection() {
    if (!menu) return;
    for (int32_t i = first; i < first + ChunkCount(); ++i)
        items[i]->selected = ItemIsSelected(items[i].get());
}

ZSLValue NCWSelectionBox::ItemValue(const NCWItem& item) {
    if (!item.id().isNull()) return item.id();
    return ZSLString(item.text);
}

// The flags are fetched first, so the list covers the menu's toggles as well as entries outside
// it, in the order they were added.
ZSLValue NCWSelectionBox::getValue() {
    FetchSelection();
    ZSLList list;
    for (const auto& item : items)
        if (item->selected) list->add(ItemValue(*item));
    return list;
}
