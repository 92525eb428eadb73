// The rich-text widget: a framed, focusable view over a pad holding the
// formatted text, scrolled line by line with the arrow keys.
#pragma once

#include <memory>

#include "NCPad.h"
#include "NCWidget.h"
#include "WText.h"

class NCWRichText : public NCWidget {
  public:
    // The text is a string value (anything else shows as empty), held as it
    // is: a long text is not copied.
    NCWRichText(ZGui* gui, const ZSLValue& id, NCWidget* parent, const ZSLValue& text, int width,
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
    void keepText(const ZSLValue& value);

    ZSLString text;
    int32_t textWidth;
    int32_t textLines;
    std::unique_ptr<NCPad> pad;
    std::unique_ptr<WText> doc;
};
