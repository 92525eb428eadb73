// The connect dialog (see zPelConnectDialog.h).
#include "zPelConnectDialog.h"

#include <QLineEdit>

#include "xLook.h"

// Stacks a panel of server fields above a row of buttons and, once a button is pressed, leaves the
// answer to be read back from the fields. A click runs through gotButton, which emits completed
// and then ends the dialog with the same id. The caller takes host and port from server() and
// port(), since the user may have changed what the entry held. A null entry is replaced by a
// default one.
zPelConnectDialog::zPelConnectDialog(const xWidgetResInfo* path, QWidget* parent, const char* name,
                                     const char* caption, const zPelServerEntry* entry)
    : xDialog(path, parent, name, true), path_(path, "connectdialog", "ConnectDialog") {
    if (caption) setWindowTitle(QString::fromLocal8Bit(caption));
    edits_ = new xFrame(&path_, 0, 0, 0, this, nullptr);
    edits_->setFrameStyle(xRaisedPanel);
    edits_->setMargins(5, 5);
    edits_->setAutoDelete(true);
    // Makes one labelled line and adds it to the panel, so the order of the calls below is the
    // order on screen. Only the Server line is passed true and can be edited.
    auto line = [this](const char* label, int width, const QByteArray& text, bool editable) {
        auto* l = new xLineEdit(&path_, edits_, label, 1);
        l->setMargins(0, 2);
        l->setWidgetSpacing(0);
        l->setWidth(width);
        l->setText(text.constData());
        l->setEnabled(editable);
        l->fitFrame(nullptr, true);
        edits_->addWidget(l);
        return l;
    };
    const zPelServerEntry none;
    const zPelServerEntry& e = entry ? *entry : none;
    group_ = line("Group:", 15, e.group(), false);
    country_ = line("Country:", 10, e.country(), false);
    state_ = line("State:", 10, e.state(), false);
    city_ = line("City:", 25, e.city(), false);
    server_ = line("Server:", 25, e.server(), true);

    portRow_ = new xFrame(&path_, 1, 1, 0, edits_, nullptr);
    portRow_->setMargins(0, 2);
    portRow_->setAutoDelete(true);
    portLabel_ = new xLabel(&path_, "Port:", portRow_, nullptr);
    combo_ = new xComboBox(&path_, true, portRow_, "ports");
    setDefPalette(combo_, &path_);
    setDefFont(combo_, &path_);
    // A "," at the start gives an empty item; a trailing one adds none.
    const QByteArray ports = e.ports();
    // With "6667,6668" the first comma is at 4 and gives "6667"; the search goes on from 5, finds
    // no comma, takes the end at 9 and gives "6668".
    for (int i = 0; i < ports.size();) {
        int comma = ports.indexOf(',', i);
        if (comma < 0) comma = ports.size();
        combo_->addItem(QString::fromLatin1(ports.mid(i, comma - i)));
        i = comma + 1;
    }
    if (combo_->count() > 0) combo_->setCurrentIndex(0);
    combo_->adjustSize();
    portRow_->addWidget(portLabel_);
    portRow_->addWidget(combo_);
    portRow_->fitFrame(nullptr, false);
    edits_->addWidget(portRow_);
    edits_->fitFrame(nullptr, false);

    buttons_ = new xPshBtnFrame(&path_, this, nullptr, true);
    buttons_->setFrameStyle(xRaisedPanel);
    buttons_->setOrientation(1);
    buttons_->addButton("Connect", 1);
    buttons_->addButton("Cancel", 0);
    // Return in the fields connects: a login needs no mouse.
    for (xPshBtn* b : buttons_->buttons())
        if (b->id() == 1) b->setDefault(true);
    buttons_->fitFrame(nullptr, false);
    connect(buttons_, &xPshBtnFrame::clicked, this, &zPelConnectDialog::gotButton);
    addWidget(edits_);
    addWidget(buttons_);
    setMargins(0, 0);
    setWidgetSpacing(0);
    initFrame(nullptr);
    server_->edit()->setFocus();
}

// Cuts the button signal first, so no click reaches a dialog that is half destroyed.
zPelConnectDialog::~zPelConnectDialog() {
    disconnect(buttons_, nullptr, this, nullptr);
    removeWidget(edits_);
    removeWidget(buttons_);
}

// A typed port wins even if the entry does not list it. With no text and no items the result is
// empty, since itemText of index -1 is empty.
QByteArray zPelConnectDialog::port() const {
    const QString typed = combo_->currentText();
    if (!typed.isEmpty()) return typed.toLatin1();
    return combo_->itemText(combo_->currentIndex()).toLatin1();
}

QByteArray zPelConnectDialog::server() const {
    return server_->edit()->rawText();
}

// Listeners hear completed before the dialog ends, while its fields still hold the user's input.
// Other ids are ignored.
void zPelConnectDialog::gotButton(int id) {
    if (id != 0 && id != 1) return;
    emit completed(id);
    done(id);
}

void zPelConnectDialog::done(int result) {
    xDialog::done(result);
}
