// The progress bar: a label in a one-field form and, below it, a bar of
// checkerboard cells on underscores that scripts move with ChangeWidget.
#pragma once

#include <cstdint>

#include "NCWidget.h"
#include "NCursesForm.h"

class NCWProgressBar : public NCWidget {
  public:
    NCWProgressBar(ZGui* gui, const ZSLValue& id, NCWidget* parent, const std::string& label,
                   int64_t maximum);
    ~NCWProgressBar() override;

    bool InitLayout() override;
    bool CreateWin() override;
    bool DestroyWin() override;
    bool Redraw() override;
    bool Draw() override;
    ZSLValue getValue() override { return ZSLInteger(progress); }
    void setValue(const ZSLValue& value) override;
    void setLabel(const ZSLValue& value) override;

  private:
    std::string label;
    std::string labelBuf;
    int32_t barWidth = 0;
    int32_t maxValue;
    int32_t progress = 0;
    // Owned by the form, which deletes the field and the array with itself.
    z2nc::NCursesFormField** fields = nullptr;
    z2nc::NCursesForm* form = nullptr;
};
