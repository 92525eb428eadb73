// A progress bar under a label.
#pragma once

#include <QFrame>

#include "ZWidget.h"

class QLabel;
class QProgressBar;
class ZGuiQt;

class ZProgressBar : public QFrame, public ZWidget {
  public:
    ZProgressBar(ZGuiQt* gui, const ZSLValue& id, const QString& label, int totalSteps,
                 QWidget* parent);

    ZSLValue getValue() override;
    void setValue(const ZSLValue& value) override;
    void setLabel(const ZSLValue& value) override;
    void setEnabling(bool enabled) override;
    void setKeyboardFocus() override;
    QProgressBar* bar() const { return bar_; }

  private:
    QLabel* label_;
    QProgressBar* bar_;
};
