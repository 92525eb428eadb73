// Curses menus and their items: a menu bound to a window of the layer,
// driven one key at a time by the front-end's own key loop, sized before it
// exists, with settable init and term callbacks.
#pragma once

#include "NCursesWindow.h"

#include <ncursesw/menu.h>

namespace z2nc {

// Ties ITEM and MENU of the curses library to classes that a program derives from or fills with
// callbacks. An item's virtual action says what choosing it does, and a true result ends runLoop.
// A menu takes an array of item pointers closed by an empty item and turns keys into requests with
// mapKey; the two constants above MAX_COMMAND are requests of its own. A front-end with its own
// loop posts the menu, calls processKey for each key and unposts it at the end.
class NCursesMenuItem {
  public:
    // Without a name: the empty item that ends an item array.
    explicit NCursesMenuItem(const char* name = nullptr, const char* description = nullptr);
    // A copy would free the same ITEM a second time.
    NCursesMenuItem(const NCursesMenuItem&) = delete;
    NCursesMenuItem& operator=(const NCursesMenuItem&) = delete;
    virtual ~NCursesMenuItem() noexcept(false);
    virtual bool action() { return false; }

    ITEM* getItem() const { return cursesItem; }
    const char* name() const { return ::item_name(cursesItem); }
    const char* description() const { return ::item_description(cursesItem); }
    bool value() const { return ::item_value(cursesItem); }
    void setValue(bool on);
    bool visible() const { return ::item_visible(cursesItem); }
    int index() const { return ::item_index(cursesItem); }
    Item_Options options() const { return ::item_opts(cursesItem); }
    void setOptions(Item_Options options);
    void optionsOn(Item_Options options);
    void optionsOff(Item_Options options);
    void checkError(int code) const;

  protected:
    // Null marks the item that ends a list; otherwise the ITEM is owned here and freed by the
    // destructor.
    ITEM* cursesItem = nullptr;
};

class NCursesMenuCallbackItem : public NCursesMenuItem {
  public:
    using Callback = bool (*)(NCursesMenuItem& item);
    explicit NCursesMenuCallbackItem(Callback callback = nullptr, const char* name = nullptr,
                                     const char* description = nullptr)
        : NCursesMenuItem(name, description), callback(callback) {}
    // Without a callback the action does nothing and a running loop goes on.
    bool action() override { return callback ? callback(*this) : false; }

  private:
    Callback callback;
};

class NCursesMenu : public NCursesWindow {
  public:
    using MenuCallback = void (*)(void* data);
    using ItemCallback = void (*)(void* data, NCursesMenuItem* item);
    // Leaves runLoop; mapKey's answer for Ctrl-X.
    static constexpr int exitRequest = MAX_COMMAND + 1;
    // Runs the selected items' actions; mapKey's answer for Enter.
    static constexpr int actionRequest = MAX_COMMAND + 2;

    NCursesMenu(NCursesMenuItem** items, NCursesWindow& parent, int lines, int columns,
                int beginLine, int beginColumn, char origin, int formatRows, int formatColumns,
                bool framed = false, bool autoDelete = false);
    NCursesMenu(NCursesMenuItem** items, int lines, int columns, int beginLine, int beginColumn,
                int formatRows, int formatColumns, bool framed = false, bool autoDelete = false);
    NCursesMenu(NCursesMenuItem** items, bool framed = false, bool autoDelete = false);
    ~NCursesMenu() noexcept(false) override;

    virtual int driver(int request);
    virtual void applyDefaultAttributes();
    // The default versions of these four hooks call the settable callbacks, so an override that
    // doesn't call the base silences them.
    virtual void onMenuInit();
    virtual void onMenuTerm();
    virtual void onItemInit(NCursesMenuItem& item);
    virtual void onItemTerm(NCursesMenuItem& item);
    virtual int mapKey(int key);
    virtual NCursesMenuItem* runLoop();
    // The argument is the key that was pressed, not the request made from it.
    virtual void onRequestDenied(int) { ::beep(); }
    virtual void onNotSelectable(int) { ::beep(); }
    virtual void onNoMatch(int) { ::beep(); }
    virtual void onUnhandledRequest(int) { ::beep(); }

    // The request comes back by reference; a front-end must compare it with exitRequest, for which
    // the return code is E_OK.
    int processKey(int key, int& request);
    // For callers that already have a request; the key is needed just for the handlers.
    int processRequest(int key, int request);
    static void requiredSize(int& rows, int& columns, NCursesMenuItem** items, int formatRows,
                             int formatColumns, bool framed);
    // Raises E_BAD_ARGUMENT outside 0 to count() - 1 rather than returning null.
    NCursesMenuItem* itemAt(int index) const;
    NCursesMenuItem* currentItem() const;
    NCursesMenuItem* firstItemObject() const { return itemObjects ? itemObjects[0] : nullptr; }
    int count() const { return ::item_count(cursesMenu); }
    void setCurrentItem(NCursesMenuItem& item);
    void setTopRow(int row);
    int getTopRow() const { return ::top_row(cursesMenu); }
    void positionCursor();
    bool setPattern(const char* text);
    const char* pattern() const { return ::menu_pattern(cursesMenu); }
    void setMark(const char* text);
    const char* mark() const { return ::menu_mark(cursesMenu); }
    void setPadCharacter(int character);
    int padCharacter() const { return ::menu_pad(cursesMenu); }
    // These three return the library's code instead of raising it, so a caller who cares has to
    // look at it.
    int setForeground(chtype attributes) { return ::set_menu_fore(cursesMenu, attributes); }
    int setBackground(chtype attributes) { return ::set_menu_back(cursesMenu, attributes); }
    int setGrey(chtype attributes) { return ::set_menu_grey(cursesMenu, attributes); }
    chtype fore() const { return ::menu_fore(cursesMenu); }
    chtype back() const { return ::menu_back(cursesMenu); }
    chtype grey() const { return ::menu_grey(cursesMenu); }
    Menu_Options options() const { return ::menu_opts(cursesMenu); }
    void setOptions(Menu_Options options);
    void optionsOn(Menu_Options options);
    void optionsOff(Menu_Options options);
    void spacing(int& description, int& rows, int& columns) const;
    void setSpacing(int description, int rows, int columns);
    void format(int& rows, int& columns) const { ::menu_format(cursesMenu, &rows, &columns); }
    void setFormat(int rows, int columns);
    void scale(int& rows, int& columns) const;
    int post(bool on = true);
    int unpost() { return post(false); }
    // The menu keeps the caller's list rather than a copy of it, so the list must live as long as
    // the menu uses it.
    void setItems(NCursesMenuItem** items);
    int setSubWindow(NCursesWindow& window);
    NCursesWindow* getSubWindow() const { return subWindow; }
    int frame(const char* title = nullptr, const char* bottomTitle = nullptr);
    int boldFrame(const char* title = nullptr, const char* bottomTitle = nullptr);
    void drawLabels(const char* top, const char* bottom);
    void setMenuInitCallback(MenuCallback function, void* data);
    void setMenuTermCallback(MenuCallback function, void* data);
    void setItemInitCallback(ItemCallback function, void* data);
    void setItemTermCallback(ItemCallback function, void* data);
    static const char* requestName(int request) { return ::menu_request_name(request); }
    void checkError(int code) const;
    void* userData() const;
    void setUserData(void* pointer);
    static NCursesMenu* objectOf(const MENU* menu);

  protected:
    // Leaves cursesMenu null until the derived class calls initMenu.
    NCursesMenu(int lines, int columns, int beginLine, int beginColumn);
    void initMenu(NCursesMenuItem** items, bool framed, bool autoDelete);

  private:
    ITEM** buildItemArray(NCursesMenuItem** items);
    [[noreturn]] void raiseMenuError(int code) const;
    void abandonMenu();
    // The handlers of a driver's answer to a request made from a key.
    void answer(int key, int request, int code);

    MENU* cursesMenu = nullptr;
    NCursesWindow* subWindow = nullptr;
    // Set for the inner window that initMenu makes for a framed menu, which the destructor then
    // deletes.
    bool ownsSubWindow = false;
    // Zero leaves the library's own format for that direction in place.
    int formatRows = 0;
    int formatCols = 0;
    bool withFrame = false;
    // Hands the item objects and the list itself to the destructor, so both must be allocated with
    // new.
    bool autoDelete = false;
    // The caller's list, in the same order as the library's array, so an item index serves for
    // both.
    NCursesMenuItem** itemObjects = nullptr;
    MenuCallback menuInitCallback = nullptr;
    MenuCallback menuTermCallback = nullptr;
    ItemCallback itemInitCallback = nullptr;
    ItemCallback itemTermCallback = nullptr;
    void* menuInitData = nullptr;
    void* menuTermData = nullptr;
    void* itemInitData = nullptr;
    void* itemTermData = nullptr;
};

} // namespace z2nc
