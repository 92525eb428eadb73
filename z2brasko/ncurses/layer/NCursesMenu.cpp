// Menus and items: every library call checked and raised as the menu error,
// posting that tolerates the state it finds, a throw-away menu for sizes,
// and the key map that lets the front-end feed one key at a time.
#include "NCursesMenu.h"

#include "NCursesAttributes.h"

namespace z2nc {

namespace {

// Runs curses menus for item and menu objects that mirror the library's ITEM and MENU structures.
// initMenu builds the library menu over an array of raw item pointers and stores a small record in
// the menu's user pointer, through which the library's hooks find the object again. A key goes
// through mapKey to driver, then answer picks a handler for a refusal; an action request, unknown
// to the library, runs the items' own actions. The object list and the library's array must stay
// in the same order, because items are looked up by index.
struct MenuRecord {
    // The caller's own pointer, kept here because the menu's single user pointer is taken by the
    // record.
    void* userData;
    NCursesMenu* object;
    const MENU* cursesOwner;
};

// Reads whatever the menu's user pointer holds as a record, so it must be given menus set up by
// initMenu. The result is null once the destructor has cleared the pointer.
MenuRecord* recordOf(const MENU* menu) {
    return static_cast<MenuRecord*>(const_cast<void*>(::menu_userptr(menu)));
}

void menuInitHook(MENU* menu) {
    if (NCursesMenu* object = NCursesMenu::objectOf(menu)) object->onMenuInit();
}
void menuTermHook(MENU* menu) {
    if (NCursesMenu* object = NCursesMenu::objectOf(menu)) object->onMenuTerm();
}
// The library passes just the menu, so the item concerned is taken to be the current one; an empty
// menu has none and is skipped.
void itemInitHook(MENU* menu) {
    NCursesMenu* object = NCursesMenu::objectOf(menu);
    if (object && object->currentItem()) object->onItemInit(*object->currentItem());
}
void itemTermHook(MENU* menu) {
    NCursesMenu* object = NCursesMenu::objectOf(menu);
    if (object && object->currentItem()) object->onItemTerm(*object->currentItem());
}

} // namespace

// ---------------------------------------------------------------- items

NCursesMenuItem::NCursesMenuItem(const char* name, const char* description) {
    // Leaves cursesItem null, the mark that makes buildItemArray stop at this item.
    if (!name) return;
    cursesItem = ::new_item(name, description);
    if (!cursesItem) throw NCursesMenuException(nullptr, E_SYSTEM_ERROR);
}

NCursesMenuItem::~NCursesMenuItem() noexcept(false) {
    // The library refuses to free an item that still belongs to a menu, and that refusal is raised
    // from the destructor. Items must therefore be detached first or outlive their menu.
    if (cursesItem) checkError(::free_item(cursesItem));
}

void NCursesMenuItem::checkError(int code) const {
    if (code != E_OK) throw NCursesMenuException(nullptr, code);
}

// In a menu that allows one value, or for an item that can't be selected, the library denies the
// request and the denial comes out as an exception.
void NCursesMenuItem::setValue(bool on) {
    checkError(::set_item_value(cursesItem, on));
}
void NCursesMenuItem::setOptions(Item_Options options) {
    checkError(::set_item_opts(cursesItem, options));
}
void NCursesMenuItem::optionsOn(Item_Options options) {
    checkError(::item_opts_on(cursesItem, options));
}
void NCursesMenuItem::optionsOff(Item_Options options) {
    checkError(::item_opts_off(cursesItem, options));
}

// ---------------------------------------------------------------- menus

NCursesMenu::NCursesMenu(NCursesMenuItem** items, NCursesWindow& parent, int lines, int columns,
                         int beginLine, int beginColumn, char origin, int rows, int cols,
                         bool framed, bool autoDeleteItems)
    : NCursesWindow(parent, lines, columns, beginLine, beginColumn, origin), formatRows(rows),
      formatCols(cols) {
    initMenu(items, framed, autoDeleteItems);
}

NCursesMenu::NCursesMenu(NCursesMenuItem** items, int lines, int columns, int beginLine,
                         int beginColumn, int rows, int cols, bool framed, bool autoDeleteItems)
    : NCursesWindow(lines, columns, beginLine, beginColumn), formatRows(rows), formatCols(cols) {
    initMenu(items, framed, autoDeleteItems);
}

NCursesMenu::NCursesMenu(NCursesMenuItem** items, bool framed, bool autoDeleteItems)
    : NCursesWindow() {
    initMenu(items, framed, autoDeleteItems);
}

NCursesMenu::NCursesMenu(int lines, int columns, int beginLine, int beginColumn)
    : NCursesWindow(lines, columns, beginLine, beginColumn) {}

void NCursesMenu::raiseMenuError(int code) const {
    throw NCursesMenuException(this, code);
}

void NCursesMenu::checkError(int code) const {
    if (code != E_OK) raiseMenuError(code);
}

// Counts up to the first null pointer or empty item and copies the raw pointers with a closing
// null: two named items and an empty one give n = 2 and an array of three. It also replaces
// itemObjects at once, so setItems has to remember the old list itself.
ITEM** NCursesMenu::buildItemArray(NCursesMenuItem** items) {
    int n = 0;
    while (items && items[n] && items[n]->getItem())
        ++n;
    auto** array = new ITEM*[n + 1];
    for (int k = 0; k < n; ++k)
        array[k] = items[k]->getItem();
    array[n] = nullptr;
    itemObjects = items;
    return array;
}

// Clean-up before a failed construction throws: when a constructor of this class fails, its
// destructor doesn't run. The item array is fetched from the menu first because no member holds
// it.
void NCursesMenu::abandonMenu() {
    ITEM** array = ::menu_items(cursesMenu);
    delete recordOf(cursesMenu);
    ::free_menu(cursesMenu);
    // A derived class that calls initMenu from its own constructor already has a finished base,
    // whose destructor does run and must find no menu.
    cursesMenu = nullptr;
    delete[] array;
}

void NCursesMenu::initMenu(NCursesMenuItem** items, bool framed, bool autoDeleteItems) {
    // With the keypad on, arrow and paging keys arrive as the single KEY_ codes that mapKey
    // expects.
    if (cursesWin) {
        ::keypad(cursesWin, true);
        ::meta(cursesWin, true);
    }
    withFrame = framed;
    autoDelete = autoDeleteItems;
    cursesMenu = nullptr;
    ITEM** array = buildItemArray(items);
    cursesMenu = ::new_menu(array);
    if (!cursesMenu) {
        delete[] array;
        raiseMenuError(E_SYSTEM_ERROR);
    }
    ::set_menu_userptr(cursesMenu, new MenuRecord{nullptr, this, cursesMenu});
    ::set_menu_init(cursesMenu, menuInitHook);
    ::set_menu_term(cursesMenu, menuTermHook);
    ::set_item_init(cursesMenu, itemInitHook);
    ::set_item_term(cursesMenu, itemTermHook);
    // A zero for rows or columns tells the library to keep its current value.
    int code = ::set_menu_format(cursesMenu, formatRows, formatCols);
    if (code != E_OK) {
        abandonMenu();
        raiseMenuError(code);
    }
    int rows = 0;
    int columns = 0;
    scale(rows, columns);
    ::set_menu_win(cursesMenu, cursesWin);
    if (withFrame) {
        // The border takes one cell on each side: a window of 10 lines by 30 columns has room for
        // 8 rows of 28 columns, and a menu of 9 rows is turned down with E_NO_ROOM.
        if (rows > height() - 2 || columns > width() - 2) {
            abandonMenu();
            raiseMenuError(E_NO_ROOM);
        }
        subWindow = new NCursesWindow(*this, rows, columns, 1, 1, 'r');
        ::set_menu_sub(cursesMenu, subWindow->window());
        ownsSubWindow = true;
    } else {
        // Without it the library would draw the items on the standard screen.
        ::set_menu_sub(cursesMenu, cursesWin);
        subWindow = nullptr;
        ownsSubWindow = false;
    }
    applyDefaultAttributes();
}

NCursesMenu::~NCursesMenu() noexcept(false) {
    if (!cursesMenu) return;
    int code = ::unpost_menu(cursesMenu);
    // A menu that wasn't posted is no error here. Unposting calls the term hooks, which is why the
    // record is deleted afterwards; derived overrides are already gone, so the versions of this
    // class run.
    if (code != E_OK && code != E_NOT_POSTED) raiseMenuError(code);
    delete recordOf(cursesMenu);
    ::set_menu_userptr(cursesMenu, nullptr);
    if (ownsSubWindow) {
        // The library reads the old subwindow while it lets go of it.
        ::set_menu_sub(cursesMenu, nullptr);
        delete subWindow;
        subWindow = nullptr;
    }
    // Both are read before the items are detached, because afterwards the menu no longer knows its
    // array or its count.
    ITEM** array = ::menu_items(cursesMenu);
    int n = ::item_count(cursesMenu);
    checkError(::set_menu_items(cursesMenu, nullptr));
    if (autoDelete && itemObjects) {
        // Runs one past the count so that the entry ending the list is deleted too; if that is a
        // null pointer, delete ignores it. The list and its items must have come from new.
        for (int k = 0; k <= n; ++k)
            delete itemObjects[k];
        delete[] itemObjects;
    }
    ::free_menu(cursesMenu);
    delete[] array;
}

void NCursesMenu::applyDefaultAttributes() {
    if (NCursesAttributes* application = NCursesAttributes::current) {
        ::set_menu_fore(cursesMenu, application->foregroundAttr());
        ::set_menu_back(cursesMenu, application->backgroundAttr());
        ::set_menu_grey(cursesMenu, application->inactiveAttr());
    }
    if (withFrame) ::wborder(cursesWin, 0, 0, 0, 0, 0, 0, 0, 0);
}

void NCursesMenu::onMenuInit() {
    if (menuInitCallback) menuInitCallback(menuInitData);
}
void NCursesMenu::onMenuTerm() {
    if (menuTermCallback) menuTermCallback(menuTermData);
}
void NCursesMenu::onItemInit(NCursesMenuItem& item) {
    if (itemInitCallback) itemInitCallback(itemInitData, &item);
}
void NCursesMenu::onItemTerm(NCursesMenuItem& item) {
    if (itemTermCallback) itemTermCallback(itemTermData, &item);
}

// The four codes tested beside E_OK are ordinary answers to a key and go back to the caller;
// anything else, such as a request to a menu that isn't posted, is raised.
int NCursesMenu::driver(int request) {
    int code = ::menu_driver(cursesMenu, request);
    if (code != E_OK && code != E_REQUEST_DENIED && code != E_NOT_SELECTABLE &&
        code != E_NO_MATCH && code != E_UNKNOWN_COMMAND)
        raiseMenuError(code);
    return code;
}

// Control letters arrive as their place in the alphabet, so 14 is Ctrl-N and 24 is Ctrl-X.
int NCursesMenu::mapKey(int key) {
    switch (key) {
    case 1:
        return REQ_NEXT_MATCH;
    case 2:
    case KEY_PPAGE:
        return REQ_SCR_UPAGE;
    case 4:
        return REQ_SCR_DLINE;
    case 5:
        return REQ_PREV_MATCH;
    case 6:
    case KEY_NPAGE:
        return REQ_SCR_DPAGE;
    case 8:
    case KEY_BACKSPACE:
        return REQ_BACK_PATTERN;
    case 10:
    case 13:
        return actionRequest;
    case 14:
        return REQ_NEXT_ITEM;
    case 16:
        return REQ_PREV_ITEM;
    case 20:
        return REQ_TOGGLE_ITEM;
    case 21:
        return REQ_SCR_ULINE;
    case 24:
        return exitRequest;
    case 25:
        return REQ_CLEAR_PATTERN;
    case KEY_DOWN:
        return REQ_DOWN_ITEM;
    case KEY_UP:
        return REQ_UP_ITEM;
    case KEY_LEFT:
        return REQ_LEFT_ITEM;
    case KEY_RIGHT:
        return REQ_RIGHT_ITEM;
    case KEY_HOME:
        return REQ_FIRST_ITEM;
    case KEY_END:
        return REQ_LAST_ITEM;
    default:
        // Printable characters pass unchanged, and the driver adds them to its search pattern.
        return key;
    }
}

void NCursesMenu::answer(int key, int request, int code) {
    switch (code) {
    case E_OK:
        return;
    case E_REQUEST_DENIED:
        onRequestDenied(key);
        return;
    case E_NOT_SELECTABLE:
        onNotSelectable(key);
        return;
    case E_NO_MATCH:
        onNoMatch(key);
        return;
    case E_UNKNOWN_COMMAND:
        if (request != actionRequest) onUnhandledRequest(key);
        return;
    default:
        raiseMenuError(code);
    }
}

int NCursesMenu::processRequest(int key, int request) {
    // Leaving is up to the caller, who must compare the request itself: E_OK alone looks like an
    // ordinary success.
    if (request == exitRequest) return E_OK;
    int code = driver(request);
    answer(key, request, code);
    if (code == E_UNKNOWN_COMMAND && request == actionRequest) {
        // With one value allowed, the current item acts; otherwise the items marked by toggling
        // act in list order. What action returns is dropped here, unlike in runLoop.
        if (options() & O_ONEVALUE) {
            NCursesMenuItem* item = currentItem();
            if (item && (item->options() & O_SELECTABLE))
                item->action();
            else
                onNotSelectable(key);
        } else {
            for (int k = 0; k < count(); ++k)
                if (itemAt(k)->value()) itemAt(k)->action();
        }
    }
    return code;
}

int NCursesMenu::processKey(int key, int& request) {
    request = mapKey(key);
    return processRequest(key, request);
}

NCursesMenuItem* NCursesMenu::runLoop() {
    post();
    refresh();
    bool done = false;
    while (!done) {
        int key = ::wgetch(cursesWin);
        int request = mapKey(key);
        if (request == exitRequest) break;
        int code = driver(request);
        answer(key, request, code);
        if (code != E_UNKNOWN_COMMAND || request != actionRequest) continue;
        if (options() & O_ONEVALUE) {
            NCursesMenuItem* item = currentItem();
            if (item && (item->options() & O_SELECTABLE))
                done = item->action();
            else
                onNotSelectable(key);
        } else {
            // An action that returns true ends the loop, but the remaining marked items still get
            // their turn first.
            for (int k = 0; k < count(); ++k)
                if (itemAt(k)->value() && itemAt(k)->action()) done = true;
        }
    }
    unpost();
    refresh();
    // Leaving with exitRequest gives the same result as an action, so the return value doesn't
    // tell the two apart. With several values allowed it is null, and the caller reads value on
    // the items.
    return (options() & O_ONEVALUE) ? currentItem() : nullptr;
}

void NCursesMenu::requiredSize(int& rows, int& columns, NCursesMenuItem** items, int formatRows,
                               int formatColumns, bool framed) {
    if (!items || !items[0] || !items[0]->getItem()) {
        rows = formatRows ? formatRows : 1;
        columns = 1;
    } else {
        int n = 0;
        while (items[n] && items[n]->getItem())
            ++n;
        auto** array = new ITEM*[n + 1];
        for (int k = 0; k < n; ++k)
            array[k] = items[k]->getItem();
        array[n] = nullptr;
        rows = columns = 0;
        // Fails, leaving both sizes at 0, if an item already belongs to a menu. Freeing the trial
        // menu releases the items so that the real menu can take them.
        if (MENU* menu = ::new_menu(array)) {
            ::set_menu_format(menu, formatRows, formatColumns);
            ::scale_menu(menu, &rows, &columns);
            ::free_menu(menu);
        }
        delete[] array;
        // Three items with a format of 8 rows scale to 3 and are lifted to 8; a frame then makes
        // it 10.
        if (rows < formatRows) rows = formatRows;
    }
    if (framed) {
        rows += 2;
        columns += 2;
    }
}

NCursesMenuItem* NCursesMenu::itemAt(int index) const {
    if (index < 0 || index >= count()) raiseMenuError(E_BAD_ARGUMENT);
    return itemObjects[index];
}

NCursesMenuItem* NCursesMenu::currentItem() const {
    ITEM* item = ::current_item(cursesMenu);
    if (!item || !itemObjects) return nullptr;
    int index = ::item_index(item);
    return index < 0 ? nullptr : itemObjects[index];
}

void NCursesMenu::setCurrentItem(NCursesMenuItem& item) {
    int i = item.index();
    int top = getTopRow();
    int shownRows = 0;
    int shownColumns = 0;
    format(shownRows, shownColumns);
    // Scrolls when the item lies below the visible part. With one column, 20 items and 5 shown
    // rows from the top, item 7 becomes the top row, while item 18 gives 15, the last row that
    // still fills the view.
    if (i >= top + shownRows) {
        int total = count();
        int last = total - shownRows;
        setTopRow(i < last ? i : last);
    }
    checkError(::set_current_item(cursesMenu, item.getItem()));
}

void NCursesMenu::setTopRow(int row) {
    checkError(::set_top_row(cursesMenu, row));
}
void NCursesMenu::positionCursor() {
    checkError(::pos_menu_cursor(cursesMenu));
}

bool NCursesMenu::setPattern(const char* text) {
    int code = ::set_menu_pattern(cursesMenu, text);
    if (code == E_OK) return true;
    if (code == E_NO_MATCH) return false;
    raiseMenuError(code);
}

void NCursesMenu::setMark(const char* text) {
    checkError(::set_menu_mark(cursesMenu, text));
}
void NCursesMenu::setPadCharacter(int character) {
    checkError(::set_menu_pad(cursesMenu, character));
}
void NCursesMenu::setOptions(Menu_Options options) {
    checkError(::set_menu_opts(cursesMenu, options));
}
void NCursesMenu::optionsOn(Menu_Options options) {
    checkError(::menu_opts_on(cursesMenu, options));
}
void NCursesMenu::optionsOff(Menu_Options options) {
    checkError(::menu_opts_off(cursesMenu, options));
}
void NCursesMenu::spacing(int& description, int& rows, int& columns) const {
    checkError(::menu_spacing(cursesMenu, &description, &rows, &columns));
}
void NCursesMenu::setSpacing(int description, int rows, int columns) {
    checkError(::set_menu_spacing(cursesMenu, description, rows, columns));
}
void NCursesMenu::setFormat(int rows, int columns) {
    checkError(::set_menu_format(cursesMenu, rows, columns));
}
void NCursesMenu::scale(int& rows, int& columns) const {
    checkError(::scale_menu(cursesMenu, &rows, &columns));
}

// Posting twice or unposting twice is tolerated, and the code tells the caller that nothing
// changed.
int NCursesMenu::post(bool on) {
    int code = on ? ::post_menu(cursesMenu) : ::unpost_menu(cursesMenu);
    if (code != E_OK && code != (on ? E_POSTED : E_NOT_POSTED)) raiseMenuError(code);
    return code;
}

void NCursesMenu::setItems(NCursesMenuItem** items) {
    // buildItemArray overwrites itemObjects, so the old list is kept to be put back if the library
    // refuses, as it does while the menu is posted.
    NCursesMenuItem** previousObjects = itemObjects;
    ITEM** old = ::menu_items(cursesMenu);
    ITEM** array = buildItemArray(items);
    int code = ::set_menu_items(cursesMenu, array);
    if (code != E_OK) {
        delete[] array;
        itemObjects = previousObjects;
        raiseMenuError(code);
    }
    delete[] old;
}

int NCursesMenu::setSubWindow(NCursesWindow& window) {
    if (!isDescendant(window)) raiseMenuError(-1);
    if (ownsSubWindow) delete subWindow;
    subWindow = &window;
    return ::set_menu_sub(cursesMenu, window.window());
}

int NCursesMenu::frame(const char*, const char*) {
    if (!withFrame) raiseMenuError(-1);
    return border();
}

int NCursesMenu::boldFrame(const char*, const char*) {
    if (!withFrame) raiseMenuError(-1);
    attrset(A_STANDOUT);
    int code = border();
    attrset(A_NORMAL);
    return code;
}

void NCursesMenu::drawLabels(const char*, const char*) {
    if (!withFrame) raiseMenuError(-1);
}

// A null function switches the callback off; data is handed back to it untouched.
void NCursesMenu::setMenuInitCallback(MenuCallback function, void* data) {
    menuInitCallback = function;
    menuInitData = data;
}
void NCursesMenu::setMenuTermCallback(MenuCallback function, void* data) {
    menuTermCallback = function;
    menuTermData = data;
}
void NCursesMenu::setItemInitCallback(ItemCallback function, void* data) {
    itemInitCallback = function;
    itemInitData = data;
}
void NCursesMenu::setItemTermCallback(ItemCallback function, void* data) {
    itemTermCallback = function;
    itemTermData = data;
}

void* NCursesMenu::userData() const {
    MenuRecord* record = recordOf(cursesMenu);
    return record ? record->userData : nullptr;
}

void NCursesMenu::setUserData(void* pointer) {
    if (MenuRecord* record = recordOf(cursesMenu)) record->userData = pointer;
}

// Null is turned away here because the library reads a null menu as its default menu, whose user
// pointer isn't a record set up by initMenu.
NCursesMenu* NCursesMenu::objectOf(const MENU* menu) {
    MenuRecord* record = menu ? recordOf(menu) : nullptr;
    return record ? record->object : nullptr;
}

} // namespace z2nc
