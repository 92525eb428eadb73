// Scrolling and selection of the row tables (see zPelScrollTable.h).
#include "zPelScrollTable.h"

#include <QKeyEvent>

#include <QFontMetrics>
#include <QSignalBlocker>

#include <algorithm>

#include "xLook.h"
#include "xMaxCharWidth.h"

zPelScrollTable::zPelScrollTable(const xWidgetResInfo* path, QWidget* parent, const char* name,
                                 int rows)
    : xFrame(path, parent, name), rows_(rows) {
    setFrameStyle(xRaisedPanel);
    setFocusPolicy(Qt::StrongFocus);
}

zPelScrollTable::~zPelScrollTable() {
    if (!rowFrame_) return;
    // The bar is cut off first: a value change during the teardown would reach scroll, which calls
    // count and showRows, and the subclass that implements them is already destroyed.
    disconnect(bar_, nullptr, this, nullptr);
    for (QWidget* w : stacked_)
        column_->removeWidget(w);
    rowFrame_->removeWidget(bar_);
    rowFrame_->removeWidget(column_);
    removeWidget(rowFrame_);
}

void zPelScrollTable::beginLayout(const xWidgetResInfo* path) {
    rowFrame_ = new xFrame(path, 1, 0, 0, this, nullptr);
    rowFrame_->setMargins(0, 0);
    bar_ = new QScrollBar(Qt::Vertical, rowFrame_);
    column_ = new xFrame(path, 0, 0, 0, rowFrame_, nullptr);
    column_->setMargins(0, 0);
}

xTable* zPelScrollTable::addTable(const xWidgetResInfo* path, int columns, int rows) {
    auto* t = new xTable(path, column_, "FieldEntries", columns, rows);
    t->setFrameStyle(xRaisedPanel);
    t->setMargins(0, 0);
    tables_.push_back(t);
    return t;
}

void zPelScrollTable::endLayout(const std::vector<QWidget*>& column,
                                const std::vector<int>& widths) {
    const QFontMetrics m(font());
    for (xTable* t : tables_) {
        for (size_t c = 0; c < widths.size(); ++c)
            t->setColumnWidth(int(c), widths[c]);
        t->setRowHeight(m.lineSpacing() + 10);
        t->fitFrame();
    }
    stacked_ = column;
    for (QWidget* w : column)
        column_->addWidget(w);
    column_->fitFrame(nullptr, false);
    // The bar takes its height from the column, so the column has to be fitted before this.
    bar_->resize(int(xMaxCharWidth(font()) * 1.5), column_->height());
    bar_->setRange(0, 0);
    rowFrame_->addWidget(bar_);
    rowFrame_->addWidget(column_);
    rowFrame_->fitFrame(nullptr, false);
    addWidget(rowFrame_);
    fitFrame(nullptr, false);
    connect(data_, &xTable::mousePressed, this, &zPelScrollTable::haveMousePressed);
    connect(data_, &xTable::mouseDoubleClicked, this, &zPelScrollTable::haveMouseDoubleClicked);
}

// For a row out of view highlightRow clamps to at least 1, so the step back is what reaches row 0.
// From topRow_ 5 the bar goes to 0, row 1 is selected, then row 0; with row 0 already in view the
// second call returns at once.
void zPelScrollTable::highlightFirst() {
    highlightRow(0);
    highlightPrev();
}

void zPelScrollTable::highlightLast() {
    highlightRow(count() - 1);
}

void zPelScrollTable::fitScrollRange() {
    // A range that clamps the value must not scroll the view by itself.
    const QSignalBlocker quiet(bar_);
    // The bar's value is the top row, so 20 entries in 5 rows give the range 0 to 15, and the last
    // page is full.
    if (rows_ < count()) {
        bar_->setRange(0, count() - rows_);
        bar_->setSingleStep(1);
        bar_->setPageStep(rows_);
        // A second connection would run scroll twice for each change.
        if (!scrollConnected_)
            connect(bar_, &QScrollBar::valueChanged, this, &zPelScrollTable::scroll);
        scrollConnected_ = true;
    } else {
        disconnect(bar_, &QScrollBar::valueChanged, this, &zPelScrollTable::scroll);
        scrollConnected_ = false;
        bar_->setRange(0, 0);
    }
}

void zPelScrollTable::resetScroll() {
    if (rows_ < count()) bar_->setValue(0);
    fitScrollRange();
    topRow_ = selRow_ = 0;
}

void zPelScrollTable::highlightVisible(int offset) {
    if (QWidget* c = data_->widget(0, offset)) data_->highlightRowOf(c);
}

void zPelScrollTable::markSelection(int filled) {
    if (selRow_ >= topRow_ && selRow_ < topRow_ + rows_ && selRow_ - topRow_ < filled)
        highlightVisible(selRow_ - topRow_);
    else
        data_->clearHighlight();
}

void zPelScrollTable::highlightRow(int row) {
    if (row < topRow_ || row >= topRow_ + rows_) {
        row = std::min(std::max(row, 1), count());
        bar_->setValue(row - 1);
    }
    selRow_ = row;
    // Moving the bar has by now run scroll and showRows, which change topRow_, so the offset
    // cannot be taken earlier. In a long list, row 12 from out of view puts row 11 at the top and
    // gets offset 1.
    const int offset = row - topRow_;
    if (offset < 0 || offset >= count())
        data_->clearHighlight();
    else
        highlightVisible(offset);
}

void zPelScrollTable::highlightTopRow() {
    highlightRow(topRow_);
}

void zPelScrollTable::highlightNext() {
    if (selRow_ + 1 >= count()) return;
    // Advanced before any scrolling, so that the refill marks the new row. With 5 rows, topRow_ 0
    // and row 4 selected, row 5 has offset 5, scrollFwd makes the top 1, and markSelection in the
    // people table's showRows finds offset 4.
    ++selRow_;
    int offset = selRow_ - topRow_;
    if (offset < rows_) {
        // The view was scrolled below the selection; it comes back with the new row on top.
        if (offset < 0) {
            showRows(selRow_);
            offset = 0;
        }
        highlightVisible(offset);
    } else {
        scrollFwd();
    }
}

void zPelScrollTable::highlightPrev() {
    if (selRow_ <= 0) return;
    --selRow_;
    if (selRow_ < topRow_) bar_->setValue(selRow_);
    const int offset = selRow_ - topRow_;
    if (offset >= 0)
        highlightVisible(offset);
    else
        scrollBack();
}

void zPelScrollTable::scroll(int row) {
    if (row == topRow_ || count() <= rows_) return;
    row = std::min(std::max(row, 0), count() - rows_ + 1);
    showRows(row);
}

void zPelScrollTable::scrollBack() {
    bar_->setValue(topRow_ - 1);
}

void zPelScrollTable::scrollFwd() {
    bar_->setValue(topRow_ + 1);
}

// Selects the new top row. The step down and back up ends on the same row and repaints the
// highlight: from topRow_ 10 with 5 rows the top becomes 5, and the selection goes 5, 6, 5.
void zPelScrollTable::scrollPageBack() {
    bar_->setValue(topRow_ - rows_);
    selRow_ = topRow_;
    highlightNext();
    highlightPrev();
}

void zPelScrollTable::scrollPageFwd() {
    bar_->setValue(topRow_ + rows_);
    selRow_ = topRow_;
    highlightNext();
    highlightPrev();
}

int zPelScrollTable::rowOfEvent(xMouseEvent* event) const {
    return (event ? data_->rowOf(event->widget) : 0) + topRow_;
}

void zPelScrollTable::haveMousePressed(xMouseEvent* event) {
    const int r = rowOfEvent(event);
    highlightRow(r);
    emit rowClicked(r);
}

void zPelScrollTable::haveMouseDoubleClicked(xMouseEvent* event) {
    emit rowDoubleClicked(rowOfEvent(event));
}

namespace {
class HomeEndFilter : public QObject {
  protected:
    // Qt offers a key as ShortcutOverride before it runs a shortcut, and an edit line that accepts
    // the offer keeps the key. Returning true withholds the offer from it; with a modifier, as in
    // Shift+Home, the edit line still gets it and can select text.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return QObject::eventFilter(watched, event);
        const auto* k = static_cast<QKeyEvent*>(event);
        const bool homeEnd = k->key() == Qt::Key_Home || k->key() == Qt::Key_End;
        // Unclaimed, the key goes to the shortcut.
        return homeEnd && k->modifiers() == Qt::NoModifier;
    }
};
} // namespace

QObject* zPelScrollTable::homeEndFilter() {
    static HomeEndFilter filter;
    return &filter;
}
