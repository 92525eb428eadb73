// The list widgets: a framed curses menu of entries.  NCWSelectionBox is
// the multi-valued MultiSelectionBox, NCWItem one entry with its own id,
// text and stored selection flag.
#pragma once

#include <memory>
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
    // The menu made anew over the entries around `index`, which becomes
    // the current one, shown at the top or at the bottom of the view.
    void BringIntoMenu(int32_t index, bool atBottom);
    // The entry the cursor goes to while the menu is being made anew.
    virtual void CursorMovedTo(NCWItem&) {}
    // The entry for the menu's first item when the menu is made.
    virtual int32_t FirstInMenu() { return first; }
    // The key's move when it leaves the entries in the menu: done here.
    bool MovedBeyondMenu(int key);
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
    // Owned by the menu once it exists, which deletes them with itself.
    z2nc::NCursesMenuItem** menuItems = nullptr;
    z2nc::NCursesMenu* menu = nullptr;
};
