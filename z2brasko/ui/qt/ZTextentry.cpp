// Text entries of the Qt front-end.  A line edit's default width is taken as
// 12 characters, and no entry is narrower than a third of it.
#include "ZTextentry.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "ZGuiQt.h"

// Puts a label over a line edit in the middle column of a grid and exchanges the edit's text with
// the script as a string. The width argument decides whether the edit keeps a size scaled from
// Qt's hint or stretches with the dialog.
ZTextentry::ZTextentry(ZGuiQt* gui, const ZSLValue& id, const QString& label, const QString& text,
                       int maxLength, int width, bool password, QWidget* parent)
    : QWidget(parent), ZWidget(gui, id, static_cast<QWidget*>(this)),
      label_(new QLabel(label, this)), edit_(new QLineEdit(this)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(-1);
    grid->setColumnMinimumWidth(0, 8);
    grid->setColumnMinimumWidth(2, 8);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(2, 0);
    grid->setColumnStretch(1, 1);
    grid->setRowMinimumHeight(0, 8);
    grid->setRowMinimumHeight(3, 8);
    // Extra height goes above the label.
    grid->setRowStretch(0, 3);

    gui->installDialogFilter(label_);
    label_->setFont(gui->uiFont());
    label_->setMinimumSize(label_->sizeHint());
    gui->installDialogFilter(edit_);
    edit_->setFont(gui->uiFont());
    // A length of zero stands for the default limit of 1024 characters.
    edit_->setMaxLength(maxLength != 0 ? maxLength : 1024);

    QSize hint = edit_->sizeHint();
    if (width != 0) {
        // With a hint of 120 pixels, width 6 gives 60; width 2 gives 20, raised to 40. Width 24
        // allows 240, but the minimum stays at 120.
        int t = std::max(hint.width() * width / 12, hint.width() / 3);
        edit_->setMinimumSize(std::min(hint.width(), t), hint.height());
        edit_->setMaximumSize(t, hint.height());
    } else {
        edit_->setMinimumSize(hint);
        hStretchable_ = true;
    }
    edit_->setText(text);
    label_->setBuddy(edit_);
    grid->addWidget(label_, 1, 1);
    // Left alignment keeps an edit of given width at the column's edge; the empty alignment lets
    // it fill the cell.
    grid->addWidget(edit_, 2, 1, width != 0 ? Qt::AlignLeft : Qt::Alignment());
    setMinimumSize(sizeHint());
    edit_->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

ZTextentry::~ZTextentry() {
    // Both are Qt children. Deleting a child takes it out of its parent, so the base destructor
    // does not delete it again.
    delete label_;
    delete edit_;
}

ZSLValue ZTextentry::getValue() {
    return ZSLString(ZGuiQt::fromQString(edit_->text()));
}

void ZTextentry::setValue(const ZSLValue& value) {
    edit_->setText(ZGuiQt::toQString(ZGui::getString(value, "")));
}

void ZTextentry::setEnabling(bool enabled) {
    edit_->setEnabled(enabled);
    label_->setEnabled(enabled);
}

void ZTextentry::setKeyboardFocus() {
    edit_->setFocus();
}
