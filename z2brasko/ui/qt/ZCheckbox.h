// Check boxes: one boolean each.
#pragma once

#include <QFrame>

#include "ZWidget.h"

// Joins a frame, which stands in the widget tree, with an inner QCheckBox that holds the state and
// receives the value, enabling and focus calls.
class QCheckBox;
class ZGuiQt;

class ZCheckbox : public QFrame, public ZWidget {
  public:
    ZCheckbox(ZGuiQt* gui, const ZSLValue& id, const QString& label, bool on, QWidget* parent);
    ~ZCheckbox() override;

    ZSLValue getValue() override;
    void setValue(const ZSLValue& value) override;
    void setEnabling(bool enabled) override;
    void setKeyboardFocus() override;

  private:
    QCheckBox* box_;
};
