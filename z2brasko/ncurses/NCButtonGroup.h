// The group of radio buttons that share a group id: at most one of them is
// checked, and the group's value is the checked button's id.
#pragma once

#include <memory>

#include "ZWidget.h"

class NCWRadiobutton;

// Shared by the dialog that made it and its buttons, so that a button
// destroyed after the dialog's groups still reaches a live group.
class NCButtonGroup : public ZWidget, public std::enable_shared_from_this<NCButtonGroup> {
  public:
    NCButtonGroup(ZGui* gui, const ZSLValue& groupId);

    void setCurrent(NCWRadiobutton* button, bool on);
    NCWRadiobutton* Current() const { return current; }
    ZSLValue getValue() override;

  private:
    NCWRadiobutton* current = nullptr;
};
