// The rich-text widget: a framed, focusable view over a pad holding the
// formatted text, scrolled line by line with the arrow keys.
#pragma once

#include <memory>

#include "NCPad.h"
#include "NCWidget.h"
#include "WText.h"

class NCWRichText : public NCWidget {
  public:
    NCWRichText(ZGui* gui, const ZSLValue& id, NCWidget* parent, std::string text, int width,
                int height);
    ~NCWRichText() override;

    bool InitLayout() override;
    bool CreateWin() override;
    bool DestroyWin() override;
    bool Redraw() override;
    bool Draw() override;
    bool HandleInput(int& key) override;
    void setLabel(const ZSLValue& value) override;

  private:
    bool FormatText();

    std::string text;
    int32_t textWidth;
    int32_t textLines;
    std::unique_ptr<NCPad> pad;
    std::unique_ptr<WText> doc;
};
