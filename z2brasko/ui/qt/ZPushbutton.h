// Push buttons: pressing one ends the script's wait for input with the
// button's id.
#pragma once

#include <QFrame>

#include "ZWidget.h"

class QPushButton;
class ZGuiQt;

class ZPushbutton : public QFrame, public ZWidget {
  public:
    ZPushbutton(ZGuiQt* gui, const ZSLValue& id, const QString& label, QWidget* parent);

    void hit();
    ZSLValue getValue() override { return ZSLVoid(); }
    void setLabel(const ZSLValue& value) override;
    void setEnabling(bool enabled) override;
    void setKeyboardFocus() override;
    QPushButton* button() const { return button_; }

  private:
    QPushButton* button_;
};
