// Radio buttons of the Qt front-end.
#include "ZRadiobutton.h"

#include <QRadioButton>

#include "ZButtonGroup.h"
#include "ZGuiQt.h"
#include "buttonRow.h"

// Wraps a QRadioButton in a frame and gives the script its state as one boolean. Construction
// places the button in its row, joins the group found or made for the group id, and only then
// applies the initial check, so the group's exclusivity already covers it. Later reads and writes
// go straight to the Qt button.
ZRadiobutton::ZRadiobutton(ZGuiQt* gui, const ZSLValue& id, const ZSLValue& groupId,
                           const QString& label, bool on, QWidget* parent)
    : QFrame(parent), ZWidget(gui, id, static_cast<QWidget*>(this)),
      button_(new QRadioButton(label, this)) {
    hStretchable_ = true;
    auto* row = placeInButtonRow(gui, this, button_);
    if (auto* group = static_cast<ZButtonGroup*>(gui->findButtonGroup(groupId, true)))
        group->addRadioButton(this);
    button_->setFont(gui->uiFont());
    if (on) button_->setChecked(true);
    button_->setMinimumSize(button_->sizeHint());
    row->activate();
}

ZSLValue ZRadiobutton::getValue() {
    return ZSLBoolean(isChecked());
}

void ZRadiobutton::setValue(const ZSLValue& value) {
    bool on = ZGui::getBool(value, false);
    // An exclusive group never lets its last checked button go off.
    QButtonGroup* group = button_->group();
    // Exclusivity is lifted just for the uncheck. Checking needs no such step, because the group
    // itself switches the other button off.
    if (!on && group) group->setExclusive(false);
    button_->setChecked(on);
    if (!on && group) group->setExclusive(true);
}

void ZRadiobutton::setEnabling(bool enabled) {
    button_->setEnabled(enabled);
}

void ZRadiobutton::setKeyboardFocus() {
    button_->setFocus();
}

bool ZRadiobutton::isChecked() const {
    return button_->isChecked();
}
