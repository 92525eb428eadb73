// The box behind VBox, HBox and Frame: children in a column or a row,
// an optional frame with its label, and the scope of radio-button groups.
#pragma once

#include "NCWidget.h"

class NCButtonGroup;

class NCWLayoutBox : public NCWidget {
  public:
    NCWLayoutBox(ZGui* gui, const ZSLValue& id, NCWidget* parent, bool horizontal, bool framed,
                 const std::string& frameLabel);

    bool InitLayout() override { return true; }
    bool Draw() override;
    void* ButtonGroupFor(ZSLValue& groupId) override;
    ZSLValue getValue() override;
    void setValue(const ZSLValue& value) override;
    void setLabel(const ZSLValue& label) override { NCWidget::setLabel(label); }

  private:
    bool boxHorizontal;
    bool boxFramed;
    std::string frameLabel;
    NCButtonGroup* group = nullptr;
};

// The empty widget of an argument-less Stretch term: spare space, no window.
class NCWStretchBox : public NCWidget {
  public:
    NCWStretchBox(ZGui* gui, NCWidget* parent);

    bool InitLayout() override;
    bool CreateWin() override { return true; }
    bool DestroyWin() override { return true; }
    bool Redraw() override { return true; }
    bool Draw() override { return true; }
};
