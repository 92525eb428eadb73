// A group of radio buttons or box buttons, named by an id within its dialog.
#pragma once

#include <QButtonGroup>

#include "ZWidget.h"

class ZGuiQt;

class ZButtonGroup : public QButtonGroup, public ZWidget {
  public:
    ZButtonGroup(ZGuiQt* gui, const ZSLValue& id);

    // A group made on demand by a radio button before any box claimed it.
    bool claimed = true;
};
