// The ban dialog (see zPelBanDialog.h).
#include "zPelBanDialog.h"

#include "xDefaults.h"
#include "xLook.h"
#include "xMessageBox.h"

// Runs the modal box in which the user names a channel, nick, ban mask and kick message and picks
// what to do with them. Button ids double as dialog results: gotButton passes 1 to 3 to done()
// once a mask is present, 0 rejects, and 4 and 5 change the message line while the dialog stays
// open. The edit frame is built first because setDefaultMessage, called during construction,
// writes into message_.
zPelBanDialog::zPelBanDialog(const xWidgetResInfo* path, QWidget* parent, const char* name)
    : xDialog(path, parent, name, true), path_(path, "bandialog", "BanDialog") {
    setWindowTitle(QString::fromLocal8Bit(name ? name : "Ban"));
    setFocusPolicy(Qt::StrongFocus);
    pEditFrame = new xFrame(&path_, 1, 0, 0, this, nullptr);
    pEditFrame->setFrameStyle(xRaisedPanel);
    pEditFrame->setMargins(0, 5);
    // Builds one labelled line inside the edit frame, so pEditFrame must exist before the first
    // call.
    auto line = [this](const char* label) {
        auto* l = new xLineEdit(&path_, pEditFrame, label, 0);
        l->setMargins(5, 5);
        l->fitFrame(nullptr, true);
        return l;
    };
    channel_ = line("Channel");
    nick_ = line("Nick");
    banMask_ = line("Ban Mask");
    message_ = line("Message");
    for (xLineEdit* l : {message_, banMask_, nick_, channel_})
        pEditFrame->addWidget(l);
    pEditFrame->fitFrame(nullptr, false);
    setDefaultMessage();
    pButtons = new xPshBtnFrame(&path_, this, nullptr, true);
    pButtons->setFrameStyle(xRaisedPanel);
    pButtons->setOrientation(1);
    // Listed in display order, which is why 5 stands before 4. The ids must match the cases in
    // gotButton.
    static const struct {
        const char* text;
        int id;
    } row[] = {
        {"Ban", 1},   {"Kick", 2}, {"Unban", 3}, {"Clear Kick Mesg", 5}, {"Default Kick Mesg", 4},
        {"Cancel", 0}};
    for (const auto& b : row)
        pButtons->addButton(b.text, b.id);
    pButtons->fitFrame(nullptr, false);
    addWidget(pEditFrame);
    addWidget(pButtons);
    setMargins(0, 0);
    setWidgetSpacing(0);
    initFrame(nullptr);
    connect(nick_, &xLineEdit::returnPressed, this, &zPelBanDialog::gotReturn);
    connect(pButtons, &xPshBtnFrame::clicked, this, &zPelBanDialog::gotButton);
}

zPelBanDialog::~zPelBanDialog() {
    // Cut off first, so that no click can reach gotButton while the frames are being taken down.
    disconnect(pButtons, nullptr, this, nullptr);
    removeWidget(pEditFrame);
    removeWidget(pButtons);
    delete pEditFrame;
    delete pButtons;
}

void zPelBanDialog::setDefaultMessage() {
    QByteArray text;
    xDefaults* d = xDefaults::instance();
    // A missing or empty BANMESSAGE leaves the line as it is, so text already typed survives.
    if (d && d->get(QByteArray("BANMESSAGE"), text, true) && !text.isEmpty())
        message_->setText(text.constData());
}

void zPelBanDialog::gotButton(int id) {
    switch (id) {
    case 0:
        reject();
        break;
    case 4:
        setDefaultMessage();
        break;
    case 5:
        // The kick message is what this button clears.
        message_->setText("");
        break;
    case 1:
    case 2:
    case 3:
        // Ban, kick and unban share this check; returning before done() keeps the dialog open so
        // that a mask can be entered.
        if (banMask().isEmpty()) {
            xMessageBox::message("Error:", "No Ban Mask Specified");
            return;
        }
        // The button's id becomes the result that exec() returns, for example 3 for Unban.
        done(id);
        break;
    default:
        break;
    }
}

void zPelBanDialog::gotReturn() {
    accept();
}

void zPelBanDialog::accept() {
    QDialog::accept();
}

void zPelBanDialog::reject() {
    QDialog::reject();
}

void zPelBanDialog::done(int result) {
    QDialog::done(result);
}
