// Button groups: a QButtonGroup that is found and read by id like a widget.
// A QButtonGroup is no widget, so the group has no widget representation.
#include "ZButtonGroup.h"

#include <QRadioButton>

#include "ZGuiQt.h"
#include "ZRadiobutton.h"

ZButtonGroup::ZButtonGroup(ZGuiQt* gui, const ZSLValue& id)
    : QButtonGroup(nullptr), ZWidget(gui, id, nullptr) {}

ZButtonGroup::~ZButtonGroup() {
    radios_.clear();
}

void ZButtonGroup::addRadioButton(ZRadiobutton* button) {
    radios_.push_back(button);
    addButton(button->button(), -1);
}

ZSLValue ZButtonGroup::getValue() {
    for (ZRadiobutton* r : radios_)
        if (r->isChecked()) return r->id().isNull() ? ZSLValue(ZSLVoid()) : r->id();
    return ZSLVoid();
}

std::vector<ZWidget*> ZButtonGroup::children() {
    return {radios_.begin(), radios_.end()};
}
