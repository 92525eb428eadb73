// The widget of a Dialog term inside another dialog: an unframed area that
// can show another dialog's widgets in its place and give them back.
#pragma once

#include "NCWidget.h"

class NCWContainer : public NCWidget {
  public:
    NCWContainer(ZGui* gui, const ZSLValue& id, NCWidget* parent);

    bool InitLayout() override { return true; }
    bool DestroyWin() override;
    bool Redraw() override;
    bool Draw() override;
    ZSLValue controlWidget(const ZSLValue& command) override;
};
