// The message box (see xMessageBox.h).
#include "xMessageBox.h"

#include <QApplication>
#include <QShortcut>

#include "compat/xText.h"

// Stacks a label over a row holding one button, without gaps, and ends the modal run with 1 or 0.
// message() keeps the box on the stack while exec() runs; the button and the three key shortcuts
// reach slots that call done(), whose value exec() then returns. All boxes share one resource
// path, built on the first call.
static const xWidgetResInfo& boxPath() {
    static const xWidgetResInfo path(&xWidgetResInfo::root(), "messagebox", "MessageBox");
    return path;
}

xMessageBox::xMessageBox(const char* caption, const char* text, const char* buttonText,
                         QWidget* parent, const char* name)
    : xDialog(&boxPath(), parent, name, true) {
    setWindowTitle(xToDisplay(caption ? caption : "Message"));

    label_ = new xLabel(resInfo(), this, nullptr);
    label_->setAlignment(Qt::AlignCenter);
    label_->setFrameShape(QFrame::Panel);
    label_->setFrameShadow(QFrame::Raised);
    label_->setText(xToDisplay(text));
    label_->adjustSize();

    row_ = new xPshBtnFrame(resInfo(), this, nullptr, true);
    row_->setOrientation(1);
    row_->setFrameShape(QFrame::Panel);
    row_->setFrameShadow(QFrame::Raised);
    // The id does not reach the result: gotButton ignores it, so either button answers 1.
    if (buttonText)
        row_->addButton(buttonText, 0);
    else
        row_->addButton("Yes", 1);

    addWidget(label_);
    addWidget(row_);
    setMargins(0, 0);
    setWidgetSpacing(0);
    initFrame(nullptr);
    connect(row_, &xPshBtnFrame::clicked, this, &xMessageBox::gotButton);

    // Qt has separate codes for the keypad's Enter and the main Return key, so each needs its own
    // shortcut.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    auto* ret = new QShortcut(QKeySequence(Qt::Key_Return), this);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(enter, &QShortcut::activated, this, &xMessageBox::gotEnter);
    connect(ret, &QShortcut::activated, this, &xMessageBox::gotEnter);
    connect(esc, &QShortcut::activated, this, &xMessageBox::gotEscape);

    QApplication::beep();
    QApplication::beep();
}

xMessageBox::~xMessageBox() {
    // The wiring is cut before the row is deleted. Deleting the children here also takes them off
    // the parent's child list, so QObject's destructor does not delete them again.
    disconnect(row_, &xPshBtnFrame::clicked, this, &xMessageBox::gotButton);
    disconnect(this, nullptr, nullptr, nullptr);
    delete label_;
    delete row_;
}

int xMessageBox::message(const char* caption, const char* text, const char* buttonText,
                         QWidget* parent, const char* name) {
    xMessageBox box(caption, text, buttonText, parent, name);
    return box.exec();
}

void xMessageBox::gotButton(int) {
    done(1);
}
void xMessageBox::gotEnter() {
    done(1);
}
void xMessageBox::gotEscape() {
    done(0);
}
