// The nickname dialog (see zPelNickQuery.h).
#include "zPelNickQuery.h"

#include <QApplication>

#include "xDefaults.h"
#include "xMessageBox.h"

namespace {
// Builds the dialog from a nickname list, a check box and three buttons, and steps through the
// list when another nickname is wanted. choices() supplies the names as one text, which the
// constructor splits at spaces into rows, making the first one current. The buttons and the list's
// own entry signal both end in gotButton(). nextNick() moves the same current row that OK falls
// back on when the edit line is empty.
QByteArray choices() {
    xDefaults* d = xDefaults::instance();
    QByteArray text;
    // A NICKS that is present but empty counts as missing, and the lookup goes on to NICK.
    if (d && d->get(QByteArray("NICKS"), text, true) && !text.isEmpty()) return text;
    text.clear();
    if (d && d->get(QByteArray("NICK"), text, true) && !text.isEmpty()) {
        xMessageBox::message("Warning:", "Obsolete Definition used: New Definition is NICKS");
        return text;
    }
    // The last resort gives the list a row to offer even without any defaults.
    return "Who-Am-I";
}
} // namespace

zPelNickQuery::zPelNickQuery(const xWidgetResInfo* path, QWidget* parent, const char* caption)
    : xDialog(path, parent, "nickdialog", true) {
    if (caption) setWindowTitle(QString::fromLocal8Bit(caption));
    if (!QApplication::windowIcon().isNull()) setWindowIcon(QApplication::windowIcon());

    list_ = new xEditList(resInfo(), this, nullptr, 0, 0, true);
    list_->setMargins(5, 5);
    list_->setFrameStyle(0x22);
    list_->setLabel("Enter Nick");

    autoFrame_ = new xFrame(resInfo(), this, nullptr);
    autoFrame_->setFrameStyle(0x22);
    autoFrame_->setOrientation(1);
    autoFrame_->setFitWidgets(1);
    autoBox_ = new QCheckBox("Auto Nick Selection", autoFrame_);
    autoBox_->setFont(font());
    autoBox_->setChecked(true);
    // The size hint depends on the font, so the font is set first, and the frame is fitted only
    // once the box has its size.
    autoBox_->resize(autoBox_->sizeHint());
    autoFrame_->addWidget(autoBox_);
    autoFrame_->fitFrame(nullptr, false);

    buttons_ = new xPshBtnFrame(resInfo(), this, nullptr, true);
    buttons_->setFrameStyle(0x22);
    buttons_->setOrientation(1);
    // The ids are the ones gotButton() switches on: 1 accepts, 3 empties the edit line, 0 rejects.
    buttons_->addButton("OK", 1);
    buttons_->addButton("Clear", 3);
    buttons_->addButton("Cancel", 0);

    addWidget(list_);
    addWidget(autoFrame_);
    addWidget(buttons_);
    setMargins(0, 0);
    setWidgetSpacing(0);

    QByteArray text = choices();
    list_->insertItems(text.constData(), ' ');
    if (list_->count() > 0) list_->setCurrentItem(0);
    initFrame(nullptr);

    // Connecting after the list is filled keeps signals raised during the setup from reaching the
    // slots.
    connect(list_, &xEditList::gotEntry, this, &zPelNickQuery::gotReturn);
    connect(buttons_, &xPshBtnFrame::clicked, this, &zPelNickQuery::gotButton);
}

zPelNickQuery::~zPelNickQuery() {
    // The signals are cut first so that no slot runs while the widgets are being taken down. The
    // check box is a child of autoFrame_ and goes with it.
    disconnect(list_, nullptr, this, nullptr);
    disconnect(buttons_, nullptr, this, nullptr);
    removeWidget(list_);
    removeWidget(autoFrame_);
    removeWidget(buttons_);
    delete list_;
    delete autoFrame_;
    delete buttons_;
}

const char* zPelNickQuery::nextNick() {
    // With three rows and row 2 current, i is 3: row 0 becomes current and null is returned. With
    // no current row (-1) the walk starts at row 0.
    int i = list_->currentItem() + 1;
    if (i >= list_->count()) {
        if (list_->count() > 0) list_->setCurrentItem(0);
        return nullptr;
    }
    list_->setCurrentItem(i);
    // The member keeps the bytes alive after the return; the next successful call replaces them.
    next_ = list_->itemText(i);
    return next_.constData();
}

void zPelNickQuery::gotButton(int id) {
    switch (id) {
    case 0:
        reject();
        break;
    case 1: {
        const char* t = list_->text();
        // An empty edit line takes the current row, and if there is none the dialog stays open.
        // The row is copied into the edit line because nick() reads its result there.
        if (!t || !*t) {
            int i = list_->currentItem();
            if (i < 0) {
                xMessageBox::message("Error:", "No Nick Specified");
                return;
            }
            list_->setText(list_->itemText(i).constData());
        }
        accept();
        break;
    }
    case 3:
        list_->setText("");
        break;
    default:
        break;
    }
}

void zPelNickQuery::gotReturn(const char*) {
    gotButton(1);
}
