// Radio buttons: one boolean each, exclusive within their button group.
#pragma once

#include <QFrame>

#include "ZWidget.h"

// Declares a widget that is a Qt frame and a script widget at once; the frame holds the real radio
// button and the value calls forward to it.
class QRadioButton;
class ZGuiQt;

class ZRadiobutton : public QFrame, public ZWidget {
  public:
    ZRadiobutton(ZGuiQt* gui, const ZSLValue& id, const ZSLValue& groupId, const QString& label,
                 bool on, QWidget* parent);

    ZSLValue getValue() override;
    void setValue(const ZSLValue& value) override;
    void setEnabling(bool enabled) override;
    void setKeyboardFocus() override;
    bool isChecked() const;
    QRadioButton* button() const { return button_; }

  private:
    // A child of this frame, deleted with it by Qt.
    QRadioButton* button_;
};
