// The progress bar: a label in a one-field form and, below it, a bar of
// checkerboard cells on underscores that scripts move with ChangeWidget.
#pragma once

#include <cstdint>

#include "NCWFormWidget.h"

class NCWProgressBar : public NCWFormWidget {
  public:
    NCWProgressBar(ZGui* gui, const ZSLValue& id, NCWidget* parent, const std::string& label,
                   int64_t maximum);
    ~NCWProgressBar() override;

    bool InitLayout() override;
    bool CreateWin() override;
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
};
