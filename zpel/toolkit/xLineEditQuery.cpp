// The one-line question dialog (see xLineEditQuery.h).
#include "xLineEditQuery.h"

#include "compat/xText.h"

// Builds a dialog from one edit line above a row of buttons and routes their signals to its slots.
// Both constructors go through initClass, which creates the children, fills the line from the
// defaults and connects the signals last. Button ids decide what happens: two close the dialog,
// two only change the text.
xLineEditQuery::xLineEditQuery(const xWidgetResInfo* path, QWidget* parent, const char* name,
                               const char* tag, xDefaults* defaults)
    : xDialog(path, parent, nullptr, true) {
    initClass(nullptr, nullptr, name, tag, defaults);
}

xLineEditQuery::xLineEditQuery(const xWidgetResInfo* path, const char* label, const char* text,
                               QWidget* parent, const char* name, const char* tag,
                               xDefaults* defaults)
    : xDialog(path, parent, nullptr, true) {
    initClass(label, text, name, tag, defaults);
}

void xLineEditQuery::initClass(const char* label, const char* text, const char* name,
                               const char* tag, xDefaults* defaults) {
    if (name) {
        setObjectName(QString::fromUtf8(name));
        setWindowTitle(xToDisplay(name));
    }
    line_ = new xLineEdit(resInfo(), this, nullptr, 0);
    line_->setFrameShape(QFrame::Panel);
    line_->setFrameShadow(QFrame::Raised);
    if (text) line_->setText(text);
    if (label) line_->setLabel(label);
    // A null tag becomes an empty string, so the lookup gets a valid pointer.
    tag_ = QByteArray(tag ? tag : "");
    defaults_ = defaults;
    setDefault();

    buttons_ = new xPshBtnFrame(resInfo(), this, nullptr, true);
    buttons_->setFrameShape(QFrame::Panel);
    buttons_->setFrameShadow(QFrame::Raised);
    buttons_->setOrientation(1);
    buttons_->addButton("OK", 1);
    buttons_->addButton("Cancel", 0);
    buttons_->addButton("Clear", 101);
    // Offered only when there is a defaults store to read from.
    if (defaults_) buttons_->addButton("Default", 102);

    addWidget(line_);
    addWidget(buttons_);
    setMargins(0, 0);
    setWidgetSpacing(0);
    initFrame(nullptr);
    connect(buttons_, &xPshBtnFrame::clicked, this, &xLineEditQuery::buttonClicked);
    connect(line_, &xLineEdit::returnPressed, this, &xLineEditQuery::gotReturn);
}

xLineEditQuery::~xLineEditQuery() {
    // Signals are cut in both directions before the children are deleted, so nothing sent during
    // teardown reaches a half-destroyed dialog.
    disconnect(this, nullptr, nullptr, nullptr);
    disconnect(buttons_, nullptr, this, nullptr);
    disconnect(line_, nullptr, this, nullptr);
    delete line_;
    delete buttons_;
}

// Without a store, or when the tag has no value, the line is emptied.
void xLineEditQuery::setDefault() {
    const char* v = defaults_ ? defaults_->get(tag_.constData(), true) : nullptr;
    line_->setText(v ? v : "");
}

void xLineEditQuery::done(int result) {
    QDialog::done(result);
}
void xLineEditQuery::reject() {
    QDialog::reject();
}
void xLineEditQuery::accept() {
    QDialog::accept();
}
void xLineEditQuery::gotReturn() {
    accept();
}

// The ids are those given to addButton in initClass and must change together with them. 1 and 0
// end the dialog as accepted or rejected; 101 and 102 leave it open.
void xLineEditQuery::buttonClicked(int id) {
    switch (id) {
    case 0:
        reject();
        break;
    case 1:
        accept();
        break;
    case 101:
        line_->setText("");
        break;
    case 102:
        setDefault();
        break;
    default:
        break;
    }
}
