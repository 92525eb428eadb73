// The two flag boxes of a people-table row (see zPelPeopleBtns.h).
#include "zPelPeopleBtns.h"

// Shows an entry's flag as two check boxes and reads it back from them. A click on either box
// comes out as one clicked signal carrying the cell, whose receiver can then ask state().
zPelPeopleBtns::zPelPeopleBtns(const xWidgetResInfo* path, QWidget* parent, const char* name,
                               const char*)
    : xFrame(path, 1, 0, 1, parent, name), path_(path, "peoplebtn", "PeopleBtns") {
    setMargins(2, 3);
    setAutoDelete(true);
    on_ = new xCheckBox(&path_, this, nullptr, nullptr, 0);
    byAddress_ = new xCheckBox(&path_, this, nullptr, "By Addr.", 1);
    for (xCheckBox* b : {on_, byAddress_}) {
        b->adjustSize();
        connect(b, &QAbstractButton::clicked, this, &zPelPeopleBtns::gotClicked);
        addWidget(b);
    }
    fitFrame(nullptr, false);
}

void zPelPeopleBtns::gotClicked() {
    emit clicked(this);
}

// setChecked does not emit clicked, so filling a row does not look like a user's change.
void zPelPeopleBtns::setState(int flag) {
    on_->setChecked(flag != 0);
    byAddress_->setChecked(flag > 0);
}

// The address box counts only while the first is checked.
int zPelPeopleBtns::state() const {
    if (!on_->isChecked()) return 0;
    return byAddress_->isChecked() ? 1 : -1;
}

void zPelPeopleBtns::setEnabled(bool enabled) {
    on_->setEnabled(enabled);
    byAddress_->setEnabled(enabled);
    xFrame::setEnabled(enabled);
}
