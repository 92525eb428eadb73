// The error box (see zPelErrorBox.h).
#include "zPelErrorBox.h"

#include "compat/xNoFocus.h"

zPelErrorBox::zPelErrorBox(const xWidgetResInfo* path, QWidget* parent, const char* name,
                           const QObject* receiver, const char* slot, const zPelMessage* reply)
    : xDialog(path, parent, name), path_(path, "errordialog", "ErrorDialog") {
    setWindowTitle("Error");
    // A reply can come while the user types: the rest of the line must not
    // go to the box (or past it to the channel).
    setAutoFocus(false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Also for a window manager that gives every new window the focus.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    code_ = reply ? reply->rspCode : 0;
    // The reply's text as received, whatever its length, without its line end.
    QByteArray text = reply ? reply->msgStr : QByteArray();
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    label_ = new xLabel(&path_, this, nullptr);
    label_->setFont(font());
    label_->setText(QString::fromUtf8(QByteArray::number(code_) + " : " + text));
    label_->setAlignment(Qt::AlignCenter);
    label_->setFrameShape(QFrame::Panel);
    label_->setFrameShadow(QFrame::Raised);
    label_->resize(label_->sizeHint());
    buttons_ = new xPshBtnFrame(&path_, this, nullptr, true);
    buttons_->setFrameShape(QFrame::Panel);
    buttons_->setFrameShadow(QFrame::Raised);
    buttons_->setOrientation(1);
    buttons_->addButton("OK", 0);
    for (QWidget* b : buttons_->buttons())
        b->setFocusPolicy(Qt::NoFocus);
    buttons_->fitFrame(nullptr, false);
    addWidget(label_);
    addWidget(buttons_);
    setMargins(0, 0);
    setWidgetSpacing(0);
    initFrame(nullptr);
    // Built with its final flags: the manager learns before the map that
    // the box takes no keyboard at all.
    xRefuseFocus(this);
    if (receiver && slot) connect(this, SIGNAL(acknowledged(int)), receiver, slot);
    connect(buttons_, &xPshBtnFrame::clicked, this, &zPelErrorBox::buttonClicked);
}

zPelErrorBox::~zPelErrorBox() {
    disconnect(buttons_, nullptr, this, nullptr);
    disconnect(this, nullptr, nullptr, nullptr);
    removeWidget(label_);
    removeWidget(buttons_);
    delete label_;
    delete buttons_;
}

void zPelErrorBox::buttonClicked() {
    emit acknowledged(code_);
    hide();
    // The click that brought us here is still on its way out of the button.
    deleteLater();
}
