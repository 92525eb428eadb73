// The one-valued SelectionBox: the entry under the cursor is the selected
// one; Enter goes on to the dialog.
#pragma once

#include "NCWSelectionBox.h"

class NCWListBox : public NCWSelectionBox {
  public:
    NCWListBox(ZGui* gui, const ZSLValue& id, NCWidget* parent, const std::string& label,
               int visibleRows, int itemWidth, bool notify);

    ZSLValue getValue() override;
    void setValue(const ZSLValue& value) override;
    bool Redraw() override { return RedrawMenu(false); }
    bool HandleInput(int& key) override;
    bool ItemIsSelected(const NCWItem* item) override;
    void SelectItem(NCWItem* item, bool on) override;
    void ApplySelection() override;
    void FetchSelection() override;

  protected:
    void CursorMovedTo(NCWItem& item) override;
    int32_t FirstInMenu() override;
};
