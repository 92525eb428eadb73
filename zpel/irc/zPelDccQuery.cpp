// The DCC offer question (see zPelDccQuery.h).
#include "zPelDccQuery.h"

#include <QApplication>

#include "xLook.h"

// Builds a dialog of one label and a row of three buttons, and reports the user's choice on a DCC
// offer. setupQuery stores the offer, fills in the text and shows the dialog; a click then reaches
// buttonPressed, which writes the button's id into the stored offer and emits done with it. With
// autoDelete the dialog serves one answer and then deletes itself.
zPelDccQuery::zPelDccQuery(const xWidgetResInfo* path, QWidget* parent, const char* name,
                           bool autoDelete)
    : xDialog(path, parent, name, false), path_(path, "dccquerydialog", "DccQueryDialog"),
      autoDelete_(autoDelete) {
    setWindowTitle("DCC Request");
    setFocusPolicy(Qt::StrongFocus);
    label_ = new xLabel(&path_, this, nullptr);
    label_->setAlignment(Qt::AlignCenter);
    buttons_ = new xPshBtnFrame(&path_, this, nullptr, true);
    buttons_->setFrameStyle(xRaisedPanel);
    buttons_->setOrientation(1);
    // These ids become the rspCode that the receiver of done reads, so they must match what it
    // expects.
    buttons_->addButton("OK", 1);
    buttons_->addButton("Message", 2);
    buttons_->addButton("Cancel", 0);
    buttons_->fitFrame(nullptr, false);
    addWidget(label_);
    addWidget(buttons_);
    setMargins(0, 3);
    setWidgetSpacing(5);
    connect(buttons_, &xPshBtnFrame::clicked, this, &zPelDccQuery::buttonPressed);
}

zPelDccQuery::~zPelDccQuery() {
    removeWidget(label_);
    removeWidget(buttons_);
}

void zPelDccQuery::setupQuery(const QByteArray& kind, const zPelMessage* offer,
                              const QByteArray& target) {
    // A null offer keeps the one stored before, and its nick appears in the text.
    if (offer) offer_ = *offer;
    QByteArray text = "DCC " + kind + " Request from: " + offer_.srcNick + "\n\nAccept?";
    if (!target.isEmpty()) text += "\n\nConnects to " + target;
    label_->setText(QString::fromUtf8(text));
    label_->adjustSize();
    initFrame(nullptr);
    QApplication::beep();
    show();
}

void zPelDccQuery::buttonPressed(int id) {
    offer_.rspCode = id;
    // Answered: out of the way of the file dialog the answer may open.
    if (autoDelete_) hide();
    // The pointer leads to this dialog's own member, so it is valid only while the dialog lives.
    emit done(&offer_);
    if (!autoDelete_) return;
    // Drops the receivers of this dialog's signals, so a further click before the deletion reaches
    // none of them.
    disconnect();
    // The button row that called us is still on the stack.
    deleteLater();
}
