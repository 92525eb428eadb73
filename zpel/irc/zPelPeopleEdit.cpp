// The people entry editor (see zPelPeopleEdit.h).
#include "zPelPeopleEdit.h"

#include "xLook.h"

// Shows a people entry in a small form and writes it back on confirmation. The constructor fills
// the fields from the entry and wires them up; Return in a line or the Ok button runs gotReturn,
// which stores the fields and closes with 1, while Cancel closes with 0 and leaves the entry
// alone. The entry is held by pointer, so it must live as long as the dialog can still be
// confirmed.
zPelPeopleEdit::zPelPeopleEdit(const xWidgetResInfo* path, QWidget* parent, const char* caption,
                               zPelPeopleEntry* entry)
    : xDialog(path, parent, caption, true), path_(path, caption ? caption : "", "PeopleEdit"),
      entry_(entry) {
    if (caption) setWindowTitle(QString::fromLocal8Bit(caption));
    mainFrame()->setAutoDelete(true);
    fields_ = new xFrame(&path_, 0, 0, 0, this, nullptr);
    fields_->setFrameStyle(xRaisedPanel);
    fields_->setMargins(5, 5);
    // Stands in for a null entry, so the fields start empty; store() then has nowhere to write and
    // does nothing.
    const zPelPeopleEntry none("", "", "", 0);
    const zPelPeopleEntry& e = entry ? *entry : none;
    auto line = [&](const char* label, int width, const QByteArray& value) {
        auto* l = new xLineEdit(&path_, fields_, label, 1);
        l->setMargins(0, 2);
        l->setWidgetSpacing(0);
        l->setWidth(width);
        l->setText(value.constData());
        l->fitFrame(nullptr, true);
        connect(l, &xLineEdit::returnPressed, this, &zPelPeopleEdit::gotReturn);
        fields_->addWidget(l);
        return l;
    };
    nick_ = line("Nick:", 15, e.nick());
    mask_ = line("Address Mask:", 25, e.mask());
    message_ = line("Message:", 25, e.message());
    active_ = new xCheckBox(&path_, fields_, nullptr, caption ? caption : "", 0);
    // One flag is spread over two boxes: 1 checks both, -1 only the first, 0 neither. store()
    // folds them back the same way.
    active_->setChecked(e.flag() != 0);
    byAddress_ = new xCheckBox(&path_, fields_, nullptr, "By Address", 1);
    byAddress_->setChecked(e.flag() > 0);
    fields_->addWidget(active_);
    fields_->addWidget(byAddress_);
    fields_->setWidgetSpacing(0);
    fields_->fitFrame(nullptr, false);

    buttons_ = new xPshBtnFrame(&path_, this, nullptr, true);
    buttons_->setFrameStyle(xRaisedPanel);
    buttons_->setOrientation(1);
    buttons_->addButton("Ok", 1);
    buttons_->addButton("Cancel", 0);
    buttons_->fitFrame(nullptr, false);
    connect(buttons_, &xPshBtnFrame::clicked, this, &zPelPeopleEdit::gotButton);

    // The shortcut takes the Tab key before the focused line sees it, so gotTab has to move the
    // focus itself.
    tab_ = new QShortcut(QKeySequence(Qt::Key_Tab), this);
    connect(tab_, &QShortcut::activated, this, &zPelPeopleEdit::gotTab);

    addWidget(fields_);
    addWidget(buttons_);
    setMargins(0, 0);
    setWidgetSpacing(0);
    initFrame(nullptr);
    nick_->edit()->setFocus();
}

zPelPeopleEdit::~zPelPeopleEdit() {
    // The child widgets are destroyed after this body has run; a late button signal must not reach
    // a half-destroyed dialog.
    disconnect(buttons_, nullptr, this, nullptr);
}

void zPelPeopleEdit::gotTab() {
    focusNextPrevChild(true);
}

// With the active box off the flag becomes 0, whatever the address box says.
void zPelPeopleEdit::store() {
    if (!entry_) return;
    entry_->setNick(nick_->text());
    entry_->setMask(mask_->text());
    entry_->setMessage(message_->text());
    if (!active_->isChecked())
        entry_->setFlag(0);
    else
        entry_->setFlag(byAddress_->isChecked() ? 1 : -1);
}

void zPelPeopleEdit::gotReturn() {
    // The entry is written first because closing lets the caller's exec() return and read it.
    store();
    done(1);
}

// The ids are those given to addButton in the constructor; others are ignored.
void zPelPeopleEdit::gotButton(int id) {
    if (id == 1)
        gotReturn();
    else if (id == 0)
        done(0);
}

void zPelPeopleEdit::done(int result) {
    QDialog::done(result);
}
