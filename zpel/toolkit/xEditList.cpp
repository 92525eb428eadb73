// The edit list (see xEditList.h).
#include "xEditList.h"

#include <QFontMetrics>
#include <QKeyEvent>

#include <cctype>

#include "xLook.h"
#include "xMaxCharWidth.h"

// Joins an edit line and a list into one chooser that reports through gotEntry. A pick in the list
// is first written to the edit line, so the signal carries the line's text whether the entry was
// typed or picked. Moving the highlight empties the line, and Return on an empty line then takes
// the highlighted item. Both insert calls share insertPieces, which cuts the string and skips
// known pieces if unique was asked for.
xEditList::xEditList(const xWidgetResInfo* path, QWidget* parent, const char* name, int, int,
                     bool unique)
    : xFrame(path, parent, name), path_(path, "", ""), unique_(unique) {
    setDefPalette(this, &path_);
    setDefFont(this, &path_);

    list_ = new xListBox(&path_, this, nullptr);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFontMetrics lfm(list_->font());
    list_->resize(30 * xMaxCharWidth(list_->font()), 4 * lfm.lineSpacing());
    connect(list_, &xQListBox::selected, this, &xEditList::recvdSelect);
    connect(list_, &xQListBox::highlighted, this, &xEditList::recvdHighlighted);

    line_ = new xLineEdit(&path_, this, nullptr, 0);
    xResize(line_, 30 * xMaxCharWidth(line_->font()), line_->height());
    line_->setLabel(" ");
    line_->setMargins(0, 0);
    connect(line_, &xLineEdit::returnPressed, this, &xEditList::recvdReturn);

    setMargins(0, 0);
    addWidget(line_);
    addWidget(list_);
    setWidgetSpacing(0);
    xFrame::fitFrame(nullptr, false);
}

xEditList::~xEditList() {
    // Both children are out of the layout and disconnected before they are deleted, so no signal
    // of a dying child reaches this object.
    removeWidget(list_);
    removeWidget(line_);
    disconnect(list_, nullptr, this, nullptr);
    disconnect(line_, nullptr, this, nullptr);
    delete list_;
    delete line_;
}

// With sep ',' the text "red, green," gives "red" and "green": the blank after the comma is
// skipped, and the empty piece after the last comma is dropped. A blank before a separator stays
// in the piece.
void xEditList::insertPieces(const char* s, char sep, bool sorted) {
    if (!s) return;
    const char* p = s;
    for (;;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        const char* start = p;
        auto ends = [&](char c) {
            if (c == sep) return true;
            return !sorted && sep == ' ' && std::isspace(static_cast<unsigned char>(c));
        };
        while (*p && !ends(*p))
            ++p;
        QByteArray piece(start, int(p - start));
        // An empty piece (empty text, trailing blank or separator) would
        // offer an empty choice.
        const bool known =
            unique_ && (sorted ? list_->findSorted(piece) : findItem(piece.constData())) >= 0;
        if (!piece.isEmpty() && !known) {
            if (sorted)
                list_->inSort(piece);
            else
                list_->insertItem(piece);
        }
        // Tested after the piece is stored, so the last one needs no separator behind it.
        if (!*p) return;
        ++p;
    }
}

void xEditList::insertItems(const char* s, char sep, int) {
    insertPieces(s, sep, false);
}

void xEditList::insertItemsSort(const char* s, char sep) {
    insertPieces(s, sep, true);
}

int xEditList::findItem(const char* s) const {
    if (!list_ || !s) return -1;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->text(i) == s) return i;
    return -1;
}

void xEditList::recvdReturn() {
    // rawText() is tested, so a typed macro that expands to nothing still counts as typed.
    if (line_->edit()->rawText().isEmpty() && list_->currentItem() >= 0)
        line_->setText(list_->text(list_->currentItem()).constData());
    emit gotEntry(line_->text());
}

void xEditList::recvdSelect(int i) {
    line_->setText(list_->text(i).constData());
    emit gotEntry(line_->text());
}

void xEditList::recvdHighlighted(int) {
    line_->setText("");
}

// With no current item (-1) Down goes to the first row. The event is left ignored, so the parent
// gets it too.
void xEditList::keyPressEvent(QKeyEvent* event) {
    const int cur = list_->currentItem();
    if (event->key() == Qt::Key_Up && cur > 0)
        list_->setCurrentItem(cur - 1);
    else if (event->key() == Qt::Key_Down && cur + 1 < list_->count())
        list_->setCurrentItem(cur + 1);
    event->ignore();
}

void xEditList::resizeEvent(QResizeEvent* event) {
    xFrame::resizeEvent(event);
}
