// Check boxes of the Qt front-end.
#include "ZCheckbox.h"

#include <QCheckBox>

#include "ZGuiQt.h"
#include "buttonRow.h"

// Wraps a QCheckBox in a frame that takes part in the widget tree, and forwards value, enabling
// and focus to it. A new value that is no boolean unchecks the box.
ZCheckbox::ZCheckbox(ZGuiQt* gui, const ZSLValue& id, const QString& label, bool on,
                     QWidget* parent)
    : QFrame(parent), ZWidget(gui, id, static_cast<QWidget*>(this)),
      box_(new QCheckBox(label, this)) {
    hStretchable_ = true;
    placeInButtonRow(gui, this, box_);
    box_->setFont(gui->uiFont());
    box_->setChecked(on);
    // Comes after setFont because the size hint depends on the font.
    box_->setMinimumSize(box_->sizeHint());
}

ZCheckbox::~ZCheckbox() {
    delete box_;
}

ZSLValue ZCheckbox::getValue() {
    return ZSLBoolean(box_->isChecked());
}

void ZCheckbox::setValue(const ZSLValue& value) {
    box_->setChecked(ZGui::getBool(value, false));
}

void ZCheckbox::setEnabling(bool enabled) {
    box_->setEnabled(enabled);
}

void ZCheckbox::setKeyboardFocus() {
    box_->setFocus();
}
