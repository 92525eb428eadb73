// A progress bar under a label.
#pragma once

#include <QFrame>
#include <QTimer>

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
    // The bar shows the latest value; false when it shows it already.
    bool showLatest();

    QLabel* label_;
    QProgressBar* bar_;
    // What the script set last, shown or not yet.
    int latest_ = -1;
    QTimer frame_;
};
