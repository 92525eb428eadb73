// The labelled edit line (see xLineEdit.h).
#include "xLineEdit.h"

#include <algorithm>

#include "compat/xText.h"
#include "xLook.h"
#include "xResources.h"

static const char* builtInLines[] = {"*Label.Font.Weight: Bold", nullptr};

xLineEdit::xLineEdit(const xWidgetResInfo* path, QWidget* parent, const char* name, int layout)
    : xFrame(path, parent, name), path_(path, "", ""), editPath_(path, "", "") {
    if (xResources* db = xResources::instance()) db->setWdgetInit(builtInLines);
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
    setFitWidgets(1);
    setOrientation(layout);

    edit_ = new xEdit(&editPath_, this, name);
    edit_->setWidth(width_);
    label_ = new QLabel(xToDisplay(name), this);
    setDefFont(label_, &path_);
    // A new child is 100 pixels wide whatever it holds: a longer label (the
    // bold "Address Mask:") would be cut there.  Shorter ones keep the 100,
    // which lines up the fields of a dialog's column of lines.
    label_->resize(std::max(label_->width(), label_->sizeHint().width()), label_->height());

    addWidget(label_);
    addWidget(edit_);
    setWidgetSpacing(layout ? 3 : 0);
    setMargins(5, 5);
    fitFrame(nullptr);
    connect(edit_, &QLineEdit::returnPressed, this, &xLineEdit::gotReturn);
    connect(edit_, &xEdit::escapePressed, this, &xLineEdit::gotEscape);
}

xLineEdit::~xLineEdit() {
    delete edit_;
    delete label_;
}

void xLineEdit::setLabel(const char* text) {
    label_->setText(xToDisplay(text));
    label_->adjustSize();
}

QByteArray xLineEdit::label() const {
    return xFromDisplay(label_->text());
}

void xLineEdit::setWidth(int n) {
    width_ = n;
    edit_->setWidth(n);
    fitFrame(nullptr);
}

void xLineEdit::setEnabled(bool enabled) {
    QWidget::setEnabled(enabled);
    edit_->setEnabled(enabled);
    label_->setEnabled(enabled);
}

void xLineEdit::fitFrame(QSize* size) {
    xFrame::fitFrame(size, false);
}

void xLineEdit::gotReturn() {
    emit returnPressed();
}
void xLineEdit::gotEscape() {
    emit escapePressed();
}
