// The server selection dialog (see xServerQuery.h).
#include "xServerQuery.h"

#include <cstdlib>

#include "xFileDialog.h"
#include "xLook.h"

// Lets the user manage a table of servers and choose one to connect to. The menu, the Connect
// button, Return and a double click all meet in serverSelected, which runs a zPelConnectDialog for
// the row. While that dialog is open its completed signal makes doConnect store host and port, and
// a result of 1 then closes this dialog with 1 as well. Disconnecting closes it with 2 and
// cancelling with 0, and the remaining commands work on the table while the dialog stays open.
xServerQuery::xServerQuery(const xWidgetResInfo* path, QWidget* parent, const char* caption)
    : zPelTableDialog(path, parent, "serverdialog", "ServerDialog", true) {
    if (caption) setWindowTitle(QString::fromLocal8Bit(caption));
    setFocusPolicy(Qt::StrongFocus);

    menuBar_ = new QMenuBar(this);
    const xWidgetResInfo menuPath(&path_, "menu", "Menu"), popupPath(&menuPath, "popup", "Popup");
    setDefPalette(menuBar_, &menuPath);
    setDefFont(menuBar_, &menuPath);
    fileMenu_ = menuBar_->addMenu("&File");
    serverMenu_ = menuBar_->addMenu("&Server");
    for (QMenu* m : {fileMenu_, serverMenu_}) {
        setDefPalette(m, &popupPath);
        setDefFont(m, &popupPath);
    }
    fileMenu_->addAction("New", this, &xServerQuery::newList);
    fileMenu_->addAction("Load", this, &xServerQuery::loadList);
    fileMenu_->addAction("Import", this, &xServerQuery::importList);
    fileMenu_->addAction("Save As", this, &xServerQuery::saveList);
    fileMenu_->addAction("Done", this, &xServerQuery::reject);
    serverMenu_->addAction("Connect", this, &xServerQuery::connectServer);
    serverMenu_->addAction("Disconnect", this, &xServerQuery::disconnectServer);
    serverMenu_->addAction("New", this, &xServerQuery::newEntry);
    serverMenu_->addAction("Edit", this, &xServerQuery::editEntry);
    serverMenu_->addAction("Delete", this, &xServerQuery::deleteEntry);
    menuBar_->adjustSize();

    // The empty label keeps the content below the menu bar.
    pLabel = new xLabel(&path_, this, nullptr);
    pLabel->setFixedHeight(menuBar_->sizeHint().height());
    pTable = new zPelServerTable(&path_, this, "servertable", 10);
    pButtons = new xPshBtnFrame(&path_, this, nullptr, true);
    pButtons->setFrameStyle(xRaisedPanel);
    pButtons->setOrientation(1);
    pButtons->addButton("Connect", 1);
    pButtons->addButton("Disconnect", 2);
    pButtons->addButton("Cancel", 0);
    pButtons->fitFrame(nullptr, false);
    addWidget(pLabel);
    addWidget(pTable);
    addWidget(pButtons);
    ownRows(pLabel, pTable, pButtons);
    setFitWidgets(1);
    setMargins(0, 0);
    setWidgetSpacing(0);
    initFrame(nullptr);
    // The bar is not among the widgets added to the frame, so it is placed by hand, after
    // initFrame, from the width the dialog has by then.
    menuBar_->setGeometry(0, 0, width(), menuBar_->sizeHint().height());
    // Above the empty label, which would otherwise take its clicks.
    menuBar_->raise();

    pTable->installKeys(this, &xServerQuery::gotoFirst, &xServerQuery::gotoLast, keys_);
    connect(pTable, &zPelServerTable::rowDoubleClicked, this, &xServerQuery::serverSelected);
    connect(pButtons, &xPshBtnFrame::clicked, this, &xServerQuery::gotButton);
    connect(pTable, &zPelServerTable::returnPressed, this, &xServerQuery::gotReturn);

    // Without resources this gives "/usr/lib/zPel/.servers".
    const QByteArray file = resource("path", "Path", "/usr/lib/zPel") + "/" +
                            resource("filename", "Filename", ".servers");
    pTable->loadFile(file.constData());
}

QByteArray xServerQuery::server() const {
    // The test is for null, not for empty: a host stored as an empty but non-null string still
    // wins over the selected row. Before any completed connect the table decides, while port() has
    // no such fallback and stays empty.
    if (!server_.isNull()) return server_;
    const zPelServerEntry* e = pTable->entry(pTable->selectedRow());
    return e ? e->server() : QByteArray();
}

void xServerQuery::newList() {
    pTable->clearList();
    pTable->showRows(0);
}

void xServerQuery::loadList() {
    // The file dialog starts in the home directory, or in the current one when HOME is not set.
    const char* home = std::getenv("HOME");
    const QByteArray path = xFileDialog::getOpenFileName(
        &path_, home ? home : "./", resource("file", "File", ".servers").constData(),
        resource("filter", "Filter", ".*").constData(), this);
    pTable->loadFile(path.constData());
    pTable->showRows(pTable->topRow());
}

void xServerQuery::importList() {
    const QByteArray path = xFileDialog::getOpenFileName(
        &path_, resource("path", "Path", "./").constData(),
        resource("importfile", "ImportFile", "servers.ini").constData(),
        resource("importfilter", "ImportFilter", "*.ini").constData(), this);
    // An empty path means that no file was chosen, and the table is left as it is.
    if (!path.isEmpty()) pTable->importFile(path.constData());
}

void xServerQuery::saveList() {
    const QByteArray path =
        xFileDialog::getSaveFileName(&path_, resource("path", "Path", "/usr/lib/zPel").constData(),
                                     resource("filename", "Filename", ".servers").constData(),
                                     resource("filter", "Filter", ".*").constData(), this);
    if (!path.isEmpty()) pTable->writeFile(path.constData());
}

void xServerQuery::newEntry() {
    // The edit dialog works on this local entry through the pointer; it reaches the table only
    // when the dialog ends with 1.
    zPelServerEntry e("", "", "", "", "", "");
    zPelServerEdit edit(&path_, nullptr, "serveredit", "Server Entry Edit", &e);
    if (edit.exec() == 1) pTable->addEntry(e);
    pTable->showRows(pTable->topRow());
}

void xServerQuery::editEntry() {
    const int row = pTable->selectedRow();
    const zPelServerEntry* shown = pTable->entry(row);
    if (!shown) return;
    // Editing a copy keeps the table's entry unchanged until replaceEntry, so a cancelled edit
    // needs no undoing. The row is remembered from before the dialog opened.
    zPelServerEntry e(*shown);
    zPelServerEdit edit(&path_, nullptr, "serveredit", "Server Entry Edit", &e);
    if (edit.exec() == 1) pTable->replaceEntry(row, e);
    pTable->showRows(pTable->topRow());
}

void xServerQuery::deleteEntry() {
    pTable->deleteEntry(pTable->selectedRow());
}

void xServerQuery::connectServer() {
    serverSelected(pTable->selectedRow());
}

void xServerQuery::gotReturn() {
    serverSelected(pTable->selectedRow());
}

void xServerQuery::disconnectServer() {
    done(2);
}

// The ids are those given to addButton in the constructor. 0 and 2 end the dialog at once, while 1
// first asks for the connection details.
void xServerQuery::gotButton(int id) {
    switch (id) {
    case 0:
        reject();
        break;
    case 1:
        serverSelected(pTable->selectedRow());
        break;
    case 2:
        done(2);
        break;
    default:
        break;
    }
}

void xServerQuery::serverSelected(int row) {
    zPelConnectDialog dialog(&path_, nullptr, "connectdialog", "Server Connect",
                             pTable->entry(row));
    // connect_ points to a local object, so it is set only while exec() runs and cleared before
    // the dialog goes out of scope. doConnect and connectDialog() depend on that.
    connect_ = &dialog;
    connect(&dialog, &zPelConnectDialog::completed, this, &xServerQuery::doConnect);
    const int result = dialog.exec();
    connect_ = nullptr;
    // With any other result the server table stays open for another choice.
    if (result == 1) done(1);
}

void xServerQuery::doConnect(int status) {
    // Status 0 stores nothing, so values from an earlier completed connect remain. The strings are
    // taken now because the dialog is gone once serverSelected returns.
    if (status == 0 || !connect_) return;
    port_ = connect_->port();
    server_ = connect_->server();
}

// QDialog's accept and reject call this virtual method with 1 and 0, so those endings pass through
// here too.
void xServerQuery::done(int result) {
    xDialog::done(result);
}

void xServerQuery::reject() {
    QDialog::reject();
}

void xServerQuery::accept() {
    QDialog::accept();
}

// The constructor hands this slot and gotoLast to installKeys, so their signatures must fit that
// call.
void xServerQuery::gotoFirst() {
    pTable->highlightFirst();
}

void xServerQuery::gotoLast() {
    pTable->highlightLast();
}
