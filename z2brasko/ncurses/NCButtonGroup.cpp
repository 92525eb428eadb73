// Radio exclusion: checking one button unchecks and redraws the previous.
#include "NCButtonGroup.h"

#include "NCWPushbutton.h"

// Remembers the checked button of a radio group: setCurrent unchecks the old button before it
// stores the new one, and getValue gives void when none is checked.
NCButtonGroup::NCButtonGroup(ZGui* gui, const ZSLValue& groupId) : ZWidget(gui, groupId, this) {}

void NCButtonGroup::setCurrent(NCWRadiobutton* button, bool on) {
    if (!on) {
        if (current == button) current = nullptr;
        return;
    }
    if (current && current != button && current->isChecked()) current->Uncheck();
    current = button;
}

ZSLValue NCButtonGroup::getValue() {
    if (!current) return ZSLVoid();
    return current->id();
}
