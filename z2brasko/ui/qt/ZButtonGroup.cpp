// Button groups: a QButtonGroup that is found and read by id like a widget.
#include "ZButtonGroup.h"

#include "ZGuiQt.h"

ZButtonGroup::ZButtonGroup(ZGuiQt* gui, const ZSLValue& id)
    : QButtonGroup(nullptr), ZWidget(gui, id, static_cast<QButtonGroup*>(this)) {}
