// Progress bars of the Qt front-end: a value past the end shows the end, a
// step back starts the bar again.  A script that sets the value in a tight
// loop would pay a paint for each; the changes between two frames are
// shown as one.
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
    latest_ = bar_->value();
    // About one frame of a 60 Hz screen.
    frame_.setSingleShot(true);
    frame_.setInterval(16);
    // A frame that showed a change is followed by another, so that a
    // steady stream of changes is drawn once a frame.
    QObject::connect(&frame_, &QTimer::timeout, this, [this] {
        if (showLatest()) frame_.start();
    });
}

bool ZProgressBar::showLatest() {
    if (latest_ == bar_->value()) return false;
    if (latest_ < bar_->value()) bar_->reset();
    bar_->setValue(latest_);
    return true;
}

ZSLValue ZProgressBar::getValue() {
    return ZSLInteger(latest_);
}

void ZProgressBar::setValue(const ZSLValue& value) {
    int64_t steps = ZGui::getInteger(value, -1);
    if (steps > bar_->maximum()) steps = bar_->maximum();
    if (steps < -1) steps = -1;
    latest_ = static_cast<int>(steps);
    // The first change after a quiet spell shows at once, later ones when
    // the frame is over.
    if (frame_.isActive()) return;
    showLatest();
    frame_.start();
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
