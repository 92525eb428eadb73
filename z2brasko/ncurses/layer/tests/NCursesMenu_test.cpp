// The menu layer on a real terminal (run inside a tmux pane by
// screen_test.sh): the key map, Enter as the action request, toggles, the
// exit request, scrolling to the current item, sizes and callbacks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NCursesMenu.h"
#include "TestScreen.h"

using namespace z2nc;

namespace {

// Counts the bells, which the base class sounds.
class CountingMenu : public NCursesMenu {
  public:
    using NCursesMenu::NCursesMenu;
    void onNotSelectable(int) override { ++notSelectable; }
    void onUnhandledRequest(int) override { ++unhandled; }
    void onRequestDenied(int) override { ++denied; }
    int notSelectable = 0;
    int unhandled = 0;
    int denied = 0;
};

int actions = 0;
bool countAction(NCursesMenuItem&) {
    ++actions;
    return true;
}

// Items named "item 0" ... (the names live as long as the test).
struct Items {
    explicit Items(int n) {
        for (int k = 0; k < n; ++k)
            names.push_back("item " + std::to_string(k));
        array = new NCursesMenuItem*[n + 1];
        for (int k = 0; k < n; ++k)
            array[k] = new NCursesMenuCallbackItem(countAction, names[k].c_str());
        array[n] = new NCursesMenuItem();
    }
    std::vector<std::string> names;
    NCursesMenuItem** array;
};
} // namespace

TEST(MenuLayer, KeyMap) {
    testScreen();
    Items items(2);
    NCursesMenu menu(items.array, 6, 20, 1, 1, 0, 0, false, true);
    const int map[][2] = {
        {1, REQ_NEXT_MATCH},
        {2, REQ_SCR_UPAGE},
        {KEY_PPAGE, REQ_SCR_UPAGE},
        {4, REQ_SCR_DLINE},
        {5, REQ_PREV_MATCH},
        {6, REQ_SCR_DPAGE},
        {KEY_NPAGE, REQ_SCR_DPAGE},
        {8, REQ_BACK_PATTERN},
        {KEY_BACKSPACE, REQ_BACK_PATTERN},
        {10, 641},
        {13, 641},
        {14, REQ_NEXT_ITEM},
        {16, REQ_PREV_ITEM},
        {20, REQ_TOGGLE_ITEM},
        {21, REQ_SCR_ULINE},
        {24, 640},
        {25, REQ_CLEAR_PATTERN},
        {KEY_DOWN, REQ_DOWN_ITEM},
        {KEY_UP, REQ_UP_ITEM},
        {KEY_LEFT, REQ_LEFT_ITEM},
        {KEY_RIGHT, REQ_RIGHT_ITEM},
        {KEY_HOME, REQ_FIRST_ITEM},
        {KEY_END, REQ_LAST_ITEM},
        {KEY_ENTER, KEY_ENTER},
        {'x', 'x'},
    };
    for (const auto& row : map)
        EXPECT_EQ(menu.mapKey(row[0]), row[1]) << row[0];
    EXPECT_EQ(REQ_TOGGLE_ITEM, 524);
}

TEST(MenuLayer, KeysOneAtATime) {
    testScreen();
    Items items(3);
    CountingMenu menu(items.array, 6, 20, 1, 1, 0, 0, false, true);
    menu.post();
    actions = 0;
    int request = 0;
    // Enter runs the current item's action on a one-value menu.
    EXPECT_EQ(menu.processKey(10, request), E_UNKNOWN_COMMAND);
    EXPECT_EQ(request, 641);
    EXPECT_EQ(actions, 1);
    // KEY_ENTER is no request: the bell.
    EXPECT_EQ(menu.processKey(KEY_ENTER, request), E_UNKNOWN_COMMAND);
    EXPECT_EQ(menu.unhandled, 1);
    EXPECT_EQ(actions, 1);
    // A one-value menu refuses the toggle.
    EXPECT_EQ(menu.processRequest(32, REQ_TOGGLE_ITEM), E_REQUEST_DENIED);
    EXPECT_EQ(menu.denied, 1);
    EXPECT_EQ(menu.processKey(24, request), E_OK);
    EXPECT_EQ(request, 640);
    // Enter on an item that cannot be selected.
    menu.processKey(KEY_DOWN, request);
    menu.unpost();
    menu.currentItem()->optionsOff(O_SELECTABLE);
    menu.post();
    menu.processKey(13, request);
    EXPECT_EQ(menu.notSelectable, 1);
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(menu.setPattern("zzz"));
    EXPECT_TRUE(menu.setPattern("item 2"));
}

TEST(MenuLayer, TogglesOnAMultiValueMenu) {
    testScreen();
    Items items(3);
    NCursesMenu menu(items.array, 6, 20, 1, 1, 0, 0, false, true);
    menu.optionsOff(O_ONEVALUE);
    menu.post();
    menu.processRequest(32, REQ_TOGGLE_ITEM);
    EXPECT_TRUE(menu.itemAt(0)->value());
    int request = 0;
    menu.processKey(KEY_DOWN, request);
    menu.processKey(20, request);
    EXPECT_TRUE(menu.itemAt(1)->value());
    actions = 0;
    // Enter runs the action of every selected item.
    menu.processKey(10, request);
    EXPECT_EQ(actions, 2);
}

TEST(MenuLayer, SetCurrentItemScrolls) {
    testScreen();
    const struct {
        int item, topBefore, topAfter;
    } cases[] = {
        {1, 0, 0}, // inside the view: the top row stays
        {5, 0, 5}, // two rows below the view: to the top
        {9, 0, 7}, // near the end: the last full page
        {3, 2, 2},
    };
    for (const auto& c : cases) {
        Items items(10);
        NCursesMenu menu(items.array, 5, 20, 1, 1, 3, 1, true, true);
        menu.post();
        menu.setTopRow(c.topBefore);
        menu.setCurrentItem(*menu.itemAt(c.item));
        EXPECT_EQ(menu.getTopRow(), c.topAfter) << c.item;
        EXPECT_EQ(menu.currentItem(), menu.itemAt(c.item));
    }
}

TEST(MenuLayer, RequiredSizes) {
    testScreen();
    int rows = 0;
    int columns = 0;
    NCursesMenu::requiredSize(rows, columns, nullptr, 0, 1, false);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns, 1);
    NCursesMenu::requiredSize(rows, columns, nullptr, 0, 1, true);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(columns, 3);
    Items items(2);
    // the name and the mark
    NCursesMenu::requiredSize(rows, columns, items.array, 5, 1, false);
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(columns, 7);
    NCursesMenu::requiredSize(rows, columns, items.array, 1, 1, true);
    EXPECT_EQ(rows, 3);
    for (int k = 0; k <= 2; ++k)
        delete items.array[k];
    delete[] items.array;
}

TEST(MenuLayer, CallbacksAndItems) {
    testScreen();
    NCursesMenuCallbackItem without(nullptr, "x");
    EXPECT_FALSE(without.action());
    Items items(3);
    NCursesMenu menu(items.array, 6, 20, 1, 1, 0, 0, false, true);
    struct Seen {
        int calls = 0;
        NCursesMenuItem* last = nullptr;
    } seen;
    menu.setItemInitCallback(
        [](void* data, NCursesMenuItem* item) {
            auto* s = static_cast<Seen*>(data);
            ++s->calls;
            s->last = item;
        },
        &seen);
    menu.post();
    int calls = seen.calls;
    int request = 0;
    menu.processKey(KEY_DOWN, request);
    EXPECT_EQ(seen.calls, calls + 1);
    EXPECT_EQ(seen.last, menu.itemAt(1));
}
