// The list widgets: a framed curses menu of entries.  NCWSelectionBox is
// the multi-valued MultiSelectionBox, NCWItem one entry with its own id,
// text and stored selection flag.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "NCWidget.h"
#include "NCursesMenu.h"

class NCWSelectionBox;

class NCWItem : public ZWidget {
  public:
    NCWItem(ZGui* gui, const ZSLValue& id, const std::string& text, int index, bool selected,
            NCWSelectionBox* owner);
    ZSLValue getValue() override;

    std::string text;
    std::string menuName;
    int32_t index;
    bool selected;
    NCWSelectionBox* owner;
};

class NCWSelectionBox : public NCWidget {
  public:
    NCWSelectionBox(ZGui* gui, const ZSLValue& id, NCWidget* parent, const std::string& label,
                    int visibleRows, int itemWidth, bool notify);
    ~NCWSelectionBox() override;

    std::vector<ZWidget*> children() override;
    void AddItem(const ZSLTerm& item) override;
    bool InitLayout() override;
    bool CreateWin() override;
    bool DestroyWin() override;
    bool Redraw() override;
    bool Draw() override;
    bool HandleInput(int& key) override;
    void setLabel(const ZSLValue& value) override;
    ZSLValue getValue() override;

    virtual bool ItemIsSelected(const NCWItem* item);
    virtual void SelectItem(NCWItem* item, bool on);
    virtual void ApplySelection();
    virtual void FetchSelection();

    // Entries beyond this many are paged through by the box: the curses
    // menu counts its rows in 16 bits and is slow to make with many items.
    static constexpr int32_t chunkSize = 1024;

  protected:
    // The menu items of this pass, names cut to `widthLimit` columns: the
    // `count` entries from `from` on, and `extra` when it is one more.
    void BuildMenuItems(int widthLimit, int32_t from, int32_t count, int32_t extra = -1);
    // The menu's item of an entry; none while the entry is outside it.
    z2nc::NCursesMenuItem* MenuItemOf(const NCWItem* item) const;
    int32_t ChunkCount() const;
    // The most entries the menu holds at a time.
    int32_t HeldSize() const;
    // Every key goes through one model of the whole list: the box keeps the
    // view's first entry and the cursor's entry; the menu holds a chunk of
    // entries around the view and only ever sees keys whose move stays in
    // it.  A jump (the first or last entry, a match of the typed text) is
    // the box's own, over every entry.
    bool MovedByBox(int key);
    // The entry under the cursor and the entry in the view's first row.
    int32_t CursorEntry() const;
    int32_t TopEntry() const;
    int32_t ShownRows() const;
    // The view from entry `top` on with the cursor at `cursor`; the menu is
    // made anew when it does not hold a page of entries either side of it.
    void Hold(int32_t top, int32_t cursor);
    // The cursor to `index`, the view scrolled just enough to show it.
    void ShowEntry(int32_t index);
    // The same for a key: notifies once when the cursor moved.
    void MoveCursorByKey(int32_t index);
    // The next entry from `from` on in steps of `step` (wrapping round)
    // whose text starts with the typed text, among `count` entries; -1
    // for none.
    int32_t FindMatch(int32_t from, int32_t step, int32_t count) const;
    // A key of the typed-text search; false for any other key.
    bool Searched(int key, int request);
    // The entry the cursor goes to while the menu is being made anew.
    virtual void CursorMovedTo(NCWItem&) {}
    // The entry for the menu's first item when the menu is made.
    virtual int32_t FirstInMenu() { return first; }
    void DeleteMenuItems();
    bool RedrawMenu(bool multiValued);
    // The mark beside the entry under the cursor, by its toggle state.
    void DrawCurrentMark();
    static void OnItemInit(void* box, z2nc::NCursesMenuItem* item);
    // The value of an entry in a value list: its id, else its text.
    static ZSLValue ItemValue(const NCWItem& item);

    std::string label;
    int32_t visibleRows;
    int32_t itemWidth;
    bool notify;
    bool quiet = true;
    std::vector<std::unique_ptr<NCWItem>> items;
    // The entry in the menu's first item.
    int32_t first = 0;
    // The text typed so far to find an entry by its start.
    std::string pattern;
    // Owned by the menu once it exists, which deletes them with itself.
    z2nc::NCursesMenuItem** menuItems = nullptr;
    z2nc::NCursesMenu* menu = nullptr;
};
