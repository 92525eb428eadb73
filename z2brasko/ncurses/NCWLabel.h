// Labels and headings: a text, broken at the window's edge and at newlines.
#pragma once

#include "NCWidget.h"

class NCWLabel : public NCWidget {
  public:
    NCWLabel(ZGui* gui, const ZSLValue& id, NCWidget* parent, const std::string& text,
             bool heading);

    bool InitLayout() override;
    bool Draw() override;
    void setLabel(const ZSLValue& label) override;

  private:
    std::string text;
    bool heading;
};
