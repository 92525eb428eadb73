// Progress bars of the Qt front-end: a value past the end shows the end, a
// step back starts the bar again.
#include "ZProgressBar.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "ZGuiQt.h"

ZProgressBar::ZProgressBar(ZGuiQt* gui, const ZSLValue& id, const QString& label, int totalSteps,
                           QWidget* parent)
    : QFrame(parent), ZWidget(gui, id, static_cast<QWidget*>(this)),
      label_(new QLabel(label, this)), bar_(new QProgressBar(this)) {
    setFrameStyle(QFrame::NoFrame);
    hStretchable_ = true;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(label_);
    column->addWidget(bar_);
    gui->installDialogFilter(label_);
    label_->setFont(gui->uiFont());
    bar_->setFont(gui->uiFont());
    gui->installDialogFilter(bar_);
    bar_->setRange(0, totalSteps);
    bar_->reset();
    label_->setBuddy(bar_);
    bar_->setMinimumSize(220, bar_->sizeHint().height());
    bar_->resize(bar_->minimumSize());
    label_->setMinimumSize(label_->sizeHint());
    label_->resize(label_->sizeHint());
}

ZSLValue ZProgressBar::getValue() {
    return ZSLInteger(bar_->value());
}

void ZProgressBar::setValue(const ZSLValue& value) {
    int64_t steps = ZGui::getInteger(value, -1);
    if (steps > bar_->maximum()) steps = bar_->maximum();
    if (steps < -1) steps = -1;
    if (steps < bar_->value()) bar_->reset();
    bar_->setValue(static_cast<int>(steps));
}

void ZProgressBar::setLabel(const ZSLValue& value) {
    label_->setText(ZGuiQt::toQString(ZGui::getString(value, "")));
}

void ZProgressBar::setEnabling(bool enabled) {
    label_->setEnabled(enabled);
    bar_->setEnabled(enabled);
}

void ZProgressBar::setKeyboardFocus() {
    bar_->setFocus();
}
