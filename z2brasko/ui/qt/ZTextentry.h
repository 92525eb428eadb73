// One-line text entries under a label, plain or hiding what is typed.
#pragma once

#include <QWidget>

#include "ZWidget.h"

// Declares an entry that is a Qt widget and a script widget at once, with a label and a line edit
// as its parts.
class QLabel;
class QLineEdit;
class ZGuiQt;

class ZTextentry : public QWidget, public ZWidget {
  public:
    ZTextentry(ZGuiQt* gui, const ZSLValue& id, const QString& label, const QString& text,
               int maxLength, int width, bool password, QWidget* parent);
    ~ZTextentry() override;

    ZSLValue getValue() override;
    void setValue(const ZSLValue& value) override;
    void setEnabling(bool enabled) override;
    void setKeyboardFocus() override;
    QLineEdit* lineEdit() const { return edit_; }

  private:
    // The destructor deletes both, so a pointer got from lineEdit() must not outlive this object.
    QLabel* label_;
    QLineEdit* edit_;
};
