// Plain and heading labels.
#pragma once

#include <QLabel>

#include "ZWidget.h"

class ZGuiQt;

class ZLabel : public QLabel, public ZWidget {
  public:
    // A heading is set bold and two points larger than the font the front-end supplies.
    ZLabel(ZGuiQt* gui, const ZSLValue& id, QWidget* parent, const QString& text, bool heading);
    void setLabel(const ZSLValue& value) override;
};
