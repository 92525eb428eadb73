// The people-list windows' shared part (see zPelPeopleQuery.h).
#include "zPelPeopleQuery.h"

#include <cstdlib>

#include "xFileDialog.h"
#include "xLook.h"
#include "xMessageBox.h"
#include "zPelPeopleEdit.h"

// Builds a window around a people table and connects menus, keys and buttons to the operations on
// it. The constructor lays out the widgets, wires the signals and finally loads the list file, so
// the table is ready when the window appears. Editing goes through runEditor, which runs the modal
// editor on an entry and then redraws the rows. The names passed in supply captions, resource
// names and the default file, which lets one class serve several windows.
zPelPeopleQuery::zPelPeopleQuery(const xWidgetResInfo* path, QWidget* parent, const char* caption,
                                 const Names& names)
    : zPelTableDialog(path, parent, names.instance, names.className, false), names_(names) {
    setWindowTitle(QString::fromLocal8Bit(caption ? caption : names.caption));
    setFocusPolicy(Qt::StrongFocus);

    menuBar_ = new QMenuBar(this);
    const xWidgetResInfo menuPath(&path_, "menu", "Menu"), popupPath(&menuPath, "popup", "Popup");
    setDefPalette(menuBar_, &menuPath);
    setDefFont(menuBar_, &menuPath);
    fileMenu_ = menuBar_->addMenu("&File");
    nickMenu_ = menuBar_->addMenu("&Nick");
    for (QMenu* m : {fileMenu_, nickMenu_}) {
        setDefPalette(m, &popupPath);
        setDefFont(m, &popupPath);
    }
    fileMenu_->addAction("New", this, &zPelPeopleQuery::newList);
    fileMenu_->addAction("Load", this, &zPelPeopleQuery::loadList);
    fileMenu_->addAction("Save As", this, &zPelPeopleQuery::saveList);
    fileMenu_->addAction("Done", this, &zPelPeopleQuery::reject);
    nickMenu_->addAction("Edit", this, qOverload<>(&zPelPeopleQuery::editEntry));
    nickMenu_->addAction("New", this, &zPelPeopleQuery::newEntry);
    nickMenu_->addAction("Delete", this, &zPelPeopleQuery::deleteEntry);
    menuBar_->adjustSize();

    // The empty label keeps the content below the menu bar.
    label_ = new xLabel(&path_, this, nullptr);
    // The menu bar is not among the widgets added to the layout, so this label reserves its height
    // at the top.
    label_->setFixedHeight(menuBar_->sizeHint().height());
    table_ = new zPelPeopleTable(&path_, this, "servertable", names.title, 10);
    buttons_ = new xPshBtnFrame(&path_, this, nullptr, true);
    buttons_->setFrameStyle(xRaisedPanel);
    buttons_->setOrientation(1);
    buttons_->addButton("Done", 1);
    buttons_->fitFrame(nullptr, false);
    addWidget(label_);
    addWidget(table_);
    addWidget(buttons_);
    ownRows(label_, table_, buttons_);
    setFitWidgets(1);
    setMargins(0, 0);
    setWidgetSpacing(0);
    initFrame(nullptr);
    // Placed by hand once initFrame has run, since it needs the width of the dialog.
    menuBar_->setGeometry(0, 0, width(), menuBar_->sizeHint().height());
    // Above the empty label, which would otherwise take its clicks.
    menuBar_->raise();

    table_->installKeys(this, &zPelPeopleQuery::gotoFirst, &zPelPeopleQuery::gotoLast, keys_);
    keys_.push_back(new QShortcut(QKeySequence(Qt::Key_Escape), this));
    connect(keys_.back(), &QShortcut::activated, this, &zPelPeopleQuery::reject);
    // A double click passes its own row; Return uses the overload without a row, which takes the
    // selected one.
    connect(table_, &zPelScrollTable::rowDoubleClicked, this,
            qOverload<int>(&zPelPeopleQuery::editEntry));
    connect(table_, &zPelScrollTable::returnPressed, this,
            qOverload<>(&zPelPeopleQuery::editEntry));
    connect(buttons_, &xPshBtnFrame::clicked, this, &zPelPeopleQuery::gotButton);

    // The file name can be set by resource; names.fileName is only the default.
    const QByteArray file = directory() + "/" + resource("filename", "Filename", names.fileName);
    table_->loadFile(file.constData());
}

// The "path" resource comes first, then HOME, and the current directory when HOME is unset.
QByteArray zPelPeopleQuery::directory() const {
    const char* home = std::getenv("HOME");
    return resource("path", "Path", home ? home : "./");
}

// The editor writes into *entry itself, so an entry of the table needs only the redraw, while a
// new one is added after the user confirms. Cancelling adds nothing. The redraw starts at the
// current top row, so the scroll position is kept.
void zPelPeopleQuery::runEditor(const char* caption, zPelPeopleEntry* entry, bool addWhenDone) {
    zPelPeopleEdit edit(&path_, nullptr, caption, entry);
    if (edit.exec() == 1 && addWhenDone) table_->addEntry(*entry);
    table_->showRows(table_->topRow());
}

void zPelPeopleQuery::add(zPelPeopleEntry& entry) {
    table_->addEntry(entry);
    table_->showRows(table_->topRow());
}

void zPelPeopleQuery::newEntry() {
    // Flag 1 makes the form open with both boxes checked.
    zPelPeopleEntry e("", "", "", 1);
    runEditor(names_.newCaption, &e, true);
}

void zPelPeopleQuery::newList() {
    table_->clearList();
    table_->showRows(0);
}

void zPelPeopleQuery::saveList() {
    const QByteArray path =
        xFileDialog::getSaveFileName(&path_, directory().constData(),
                                     resource("filename", "Filename", names_.fileName).constData(),
                                     resource("filter", "Filter", ".zPel*").constData(), this);
    // An empty path means that no file was chosen.
    if (path.isEmpty()) return;
    if (table_->writeFile(path.constData()) != 0)
        xMessageBox::message("Error", ("Error writing file " + path).constData());
}

// A row without an entry behind it opens the editor for a new one.
void zPelPeopleQuery::editEntry(int row) {
    if (zPelPeopleEntry* e = table_->entry(row))
        runEditor(names_.newCaption, e, false);
    else
        newEntry();
}

// Unlike the overload with a row, this does nothing when there is no entry to edit.
void zPelPeopleQuery::editEntry() {
    if (zPelPeopleEntry* e = table_->entry(table_->selectedRow()))
        runEditor(names_.selCaption, e, false);
}

void zPelPeopleQuery::deleteEntry() {
    if (table_->selectedRow() >= 0) table_->deleteEntry(table_->selectedRow());
}

void zPelPeopleQuery::loadList() {
    const QByteArray path = xFileDialog::getOpenFileName(
        &path_, directory().constData(), resource("file", "File", names_.fileName).constData(),
        resource("filter", "Filter", ".zPel*").constData(), this);
    table_->loadFile(path.constData());
    table_->showRows(table_->topRow());
}

// The Done button has id 1, so it closes with result 1, whereas Done in the menu and Escape go
// through reject() and give 0.
void zPelPeopleQuery::gotButton(int id) {
    done(id);
}

// QDialog's accept() and reject() call the virtual done(), so those ways of closing pass through
// here as well.
void zPelPeopleQuery::done(int result) {
    xDialog::done(result);
}

void zPelPeopleQuery::reject() {
    QDialog::reject();
}

void zPelPeopleQuery::accept() {
    QDialog::accept();
}

// Return edits the selected entry and does not close the window.
void zPelPeopleQuery::gotReturn() {
    editEntry();
}

// Handed to installKeys in the constructor together with gotoLast.
void zPelPeopleQuery::gotoFirst() {
    table_->highlightFirst();
}

void zPelPeopleQuery::gotoLast() {
    table_->highlightLast();
}
