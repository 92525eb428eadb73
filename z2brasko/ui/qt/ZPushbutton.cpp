// Push buttons of the Qt front-end.
#include "ZPushbutton.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "ZGuiQt.h"

ZPushbutton::ZPushbutton(ZGuiQt* gui, const ZSLValue& id, const QString& label, QWidget* parent)
    : QFrame(parent), ZWidget(gui, id, static_cast<QWidget*>(this)),
      button_(new QPushButton(label, this)) {
    setFrameStyle(QFrame::NoFrame);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(button_);
    gui->installDialogFilter(button_);
    button_->setFont(gui->uiFont());
    // Return belongs to the dialog, which looks for a default button in
    // every open dialog; a focused ordinary button must not take it.
    button_->setAutoDefault(false);
    button_->setMinimumSize(button_->sizeHint() + QSize(3, 3));
    // clicked() only: a press dragged off the button and released there is
    // no press at all.
    connect(button_, &QPushButton::clicked, this, [this] { hit(); });
}

void ZPushbutton::hit() {
    gui_->returnUserInput(id_);
}

void ZPushbutton::setLabel(const ZSLValue& value) {
    button_->setText(ZGuiQt::toQString(ZGui::getString(value, "")));
}

void ZPushbutton::setEnabling(bool enabled) {
    button_->setEnabled(enabled);
}

void ZPushbutton::setKeyboardFocus() {
    button_->setFocus();
}
