// A group of radio buttons, named by an id within its dialog; its value is
// the id of the radio button that is on.
#pragma once

#include <QButtonGroup>
#include <vector>

#include "ZWidget.h"

class ZGuiQt;
class ZRadiobutton;

class ZButtonGroup : public QButtonGroup, public ZWidget {
  public:
    ZButtonGroup(ZGuiQt* gui, const ZSLValue& id);
    ~ZButtonGroup() override;

    void addRadioButton(ZRadiobutton* button);
    ZSLValue getValue() override;
    std::vector<ZWidget*> children() override;

    // A group made on demand by a radio button before any box claimed it.
    bool claimed = true;

  private:
    // In the order they joined; the buttons belong to their parent widgets.
    std::vector<ZRadiobutton*> radios_;
};
