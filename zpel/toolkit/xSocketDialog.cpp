// The connect progress dialog (see xSocketDialog.h).
#include "xSocketDialog.h"

#include "compat/xText.h"

// Shows connection progress in a label above a Cancel button. connectMessage puts in the address
// and shows the dialog, while connected only changes the text. Both go through showText, which
// refits the window to the new label. Cancel arrives as id 0, hides the dialog and emits
// stopConnection; ending the attempt is left to whoever receives that signal.
xSocketDialog::xSocketDialog(const xWidgetResInfo* path, QWidget* parent, const char* name)
    : xDialog(path, parent, name, false) {
    setWindowTitle("Connect");
    label_ = new xLabel(resInfo(), this, nullptr);
    label_->setAlignment(Qt::AlignCenter);
    label_->setText("Attempting Connection to: X.X.X.X");
    label_->adjustSize();
    row_ = new xPshBtnFrame(resInfo(), this, nullptr, true);
    row_->setOrientation(1);
    row_->addButton("Cancel", 0);
    row_->fitFrame(nullptr, false);
    addWidget(label_);
    addWidget(row_);
    setMargins(0, 0);
    setWidgetSpacing(0);
    initFrame(nullptr);
    connect(row_, &xPshBtnFrame::clicked, this, &xSocketDialog::buttonPressed);
}

xSocketDialog::~xSocketDialog() {
    disconnect(row_, &xPshBtnFrame::clicked, this, &xSocketDialog::buttonPressed);
    disconnect(this, nullptr, nullptr, nullptr);
    delete label_;
    delete row_;
}

void xSocketDialog::showText(const QString& text) {
    label_->setText(text);
    // The label takes its new size first, because the frame is then fitted around it.
    label_->adjustSize();
    row_->fitFrame(nullptr, false);
    fitFrame(nullptr, true);
    initFrame(nullptr);
}

void xSocketDialog::connectMessage(const char* address) {
    showText("Attempting Connection to: " + xToDisplay(address ? address : ""));
    show();
}

void xSocketDialog::connected(const char* text) {
    showText(xToDisplay(text ? text : ""));
}

void xSocketDialog::buttonPressed(int id) {
    if (id != 0) return;
    hide();
    emit stopConnection();
}
