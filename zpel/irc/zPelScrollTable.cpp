// Scrolling and selection of the row tables (see zPelScrollTable.h).
#include "zPelScrollTable.h"

#include <QSignalBlocker>

#include <algorithm>

void zPelScrollTable::fitScrollRange() {
    // A range that clamps the value must not scroll the view by itself.
    const QSignalBlocker quiet(bar_);
    if (rows_ < count()) {
        bar_->setRange(0, count() - rows_);
        bar_->setSingleStep(1);
        bar_->setPageStep(rows_);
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
    ++selRow_;
    int offset = selRow_ - topRow_;
    if (offset < rows_) {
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
