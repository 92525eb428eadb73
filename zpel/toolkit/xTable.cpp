// The cell table (see xTable.h).
#include "xTable.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>

#include "compat/xText.h"
#include "xEdit.h"
#include "xLabel.h"
#include "xLook.h"

// Keeps the cells in one row-major vector and derives every row, column and position from a cell's
// index. addWidget() fills the vector and relays mouse signals from xLabel and xEdit cells; widths
// and heights are only stored until fitCell() or fitFrame() applies them. Highlighting and
// enabling share highlighted_, so each finds the row that the other marked last. Inserting a row
// moves texts between the existing widgets, and the grid itself does not grow.
xTable::xTable(const xWidgetResInfo* path, QWidget* parent, const char* name, int columns, int rows)
    : xHooked<QFrame>(parent), path_(path, "", ""), rows_(rows), columns_(columns) {
    if (name) setObjectName(QString::fromUtf8(name));
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
}

xTable::~xTable() {
    // Cells that are children of the table are deleted by the QWidget base destructor, when cells_
    // no longer exists; a handler still connected would then touch a destroyed vector.
    for (QWidget* c : cells_)
        disconnect(c, &QObject::destroyed, this, nullptr);
    cells_.clear();
}

void xTable::addWidget(QWidget* cell) {
    cells_.push_back(cell);
    // A cell deleted elsewhere leaves the grid instead of dangling in it.
    connect(cell, &QObject::destroyed, this, [this, cell] {
        // Later cells move down one index, so their row and column can change: with 3 columns,
        // losing cell 1 turns cell 3 (column 0, row 1) into cell 2 (column 2, row 0).
        cells_.erase(std::remove(cells_.begin(), cells_.end(), cell), cells_.end());
    });
    if (auto* l = qobject_cast<xLabel*>(cell)) {
        connect(l, &xLabel::mousePressed, this, &xTable::gotMousePressed);
        connect(l, &xLabel::mouseReleased, this, &xTable::gotMouseReleased);
        connect(l, &xLabel::mouseDoubleClicked, this, &xTable::gotMouseDoubleClicked);
        connect(l, &xLabel::mouseMoved, this, &xTable::gotMouseMoved);
    } else if (auto* e = qobject_cast<xEdit*>(cell)) {
        connect(e, &xEdit::mousePressed, this, &xTable::gotMousePressed);
        connect(e, &xEdit::mouseReleased, this, &xTable::gotMouseReleased);
        connect(e, &xEdit::mouseDoubleClicked, this, &xTable::gotMouseDoubleClicked);
        connect(e, &xEdit::mouseMoved, this, &xTable::gotMouseMoved);
    }
}

void xTable::gotMousePressed(xMouseEvent* e) {
    emit mousePressed(e);
}
void xTable::gotMouseReleased(xMouseEvent* e) {
    emit mouseReleased(e);
}
void xTable::gotMouseDoubleClicked(xMouseEvent* e) {
    emit mouseDoubleClicked(e);
}
void xTable::gotMouseMoved(xMouseEvent* e) {
    emit mouseMoved(e);
}

void xTable::setColumnWidth(int column, int width) {
    columnWidths_[column] = width;
}
void xTable::setColumnWidth(int width) {
    for (int c = 0; c < columns_; ++c)
        columnWidths_[c] = width;
}
void xTable::setRowHeight(int row, int height) {
    rowHeights_[row] = height;
}
void xTable::setRowHeight(int height) {
    for (int r = 0; r < rows_; ++r)
        rowHeights_[r] = height;
}

QWidget* xTable::cell(int index) const {
    return index >= 0 && size_t(index) < cells_.size() ? cells_[size_t(index)] : nullptr;
}

// Only the resulting index is checked, not the column: with 3 columns, (1, 2) is cell 7, but (3,
// 0) yields the first cell of row 1.
QWidget* xTable::widget(int column, int row) const {
    return cell(column + row * columns_);
}

int xTable::rowOf(const QWidget* c) const {
    auto it = std::find(cells_.begin(), cells_.end(), c);
    // A widget that is not in the grid gives -1, and the columns_ test keeps the division below
    // from dividing by zero.
    if (it == cells_.end() || columns_ <= 0) return -1;
    return int(it - cells_.begin()) / columns_;
}

// Out-of-range rows, including the initial highlighted_ of -1, give an empty list, so callers can
// loop without a check of their own. Positions without a cell are skipped.
std::vector<QWidget*> xTable::rowCells(int row) const {
    std::vector<QWidget*> out;
    if (row < 0 || row >= rows_) return out;
    for (int c = 0; c < columns_; ++c)
        if (QWidget* w = widget(c, row)) out.push_back(w);
    return out;
}

static void setRaised(QWidget* w, bool raised) {
    if (auto* f = qobject_cast<QFrame*>(w)) {
        f->setFrameShape(QFrame::Panel);
        f->setFrameShadow(raised ? QFrame::Raised : QFrame::Sunken);
    }
}

// Highlighting: an edit field through its own highlight, any other frame
// sunken (marked) or raised.
void xTable::mark(int row, bool on) {
    for (QWidget* w : rowCells(row)) {
        if (auto* e = qobject_cast<xEdit*>(w))
            e->setHighlight(on);
        else
            setRaised(w, !on);
        w->update();
    }
}

void xTable::highlightRowOf(QWidget* c) {
    const int row = rowOf(c);
    if (row < 0) return;
    // The old row is unmarked first, so that highlighting the same row again leaves it marked.
    if (highlighted_ >= 0) mark(highlighted_, false);
    mark(row, true);
    highlighted_ = row;
}

static void setCellEnabled(QWidget* w, bool on) {
    // QWidget::setEnabled() is not virtual, so the call goes through xEdit* to reach a version
    // that xEdit may declare itself.
    if (auto* e = qobject_cast<xEdit*>(w))
        e->setEnabled(on);
    else
        w->setEnabled(on);
}

void xTable::clearHighlight() {
    std::vector<QWidget*> cells = rowCells(highlighted_);
    if (cells.empty()) return;
    QWidget* first = cells.front();
    // The first cell decides how the whole row is reset; in an xEdit row, cells of another kind
    // are only repainted.
    const bool isEdit = qobject_cast<xEdit*>(first), isLine = qobject_cast<QLineEdit*>(first),
               isFrame = qobject_cast<QFrame*>(first);
    for (QWidget* w : cells) {
        if (isEdit) {
            if (auto* e = qobject_cast<xEdit*>(w)) e->setHighlight(false);
        } else if (isLine) {
            setCellEnabled(w, false);
        } else if (isFrame) {
            setRaised(w, true);
        }
        w->update();
    }
}

void xTable::enable(QWidget* c) {
    const int row = rowOf(c);
    if (row < 0) return;
    // Resets the previous row before the new one is switched on, so enabling the current row again
    // ends with it enabled. Unlike clearHighlight(), the choice is made for each cell: line edits
    // are disabled, other frames raised.
    for (QWidget* w : rowCells(highlighted_)) {
        if (qobject_cast<QLineEdit*>(w))
            setCellEnabled(w, false);
        else
            setRaised(w, true);
        w->update();
    }
    for (QWidget* w : rowCells(row)) {
        if (qobject_cast<QLineEdit*>(w))
            setCellEnabled(w, true);
        else
            setRaised(w, false);
        w->update();
    }
    highlighted_ = row;
}

void xTable::disable() {
    std::vector<QWidget*> cells = rowCells(highlighted_);
    if (cells.empty()) return;
    const bool lines = qobject_cast<QLineEdit*>(cells.front());
    for (QWidget* w : cells) {
        if (lines)
            setCellEnabled(w, false);
        else
            setRaised(w, true);
        w->update();
    }
}

static bool hasText(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QLabel*>(w);
}

static QString textOf(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    return QString();
}

static void setTextOf(QWidget* w, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
}

void xTable::clear() {
    for (QWidget* w : cells_)
        setTextOf(w, QString(""));
}

void xTable::insertRow(int row) {
    // Copies from the bottom up so that no text is overwritten before it has moved. With 4 rows,
    // insertRow(1) copies row 2 to 3, then 1 to 2, and clears row 1; the old text of row 3 is
    // lost.
    for (int b = rows_ - 1; b > row; --b)
        for (int c = 0; c < columns_; ++c) {
            QWidget *to = widget(c, b), *from = widget(c, b - 1);
            if (to && from && hasText(to) && hasText(from)) setTextOf(to, textOf(from));
        }
    for (QWidget* w : rowCells(row))
        setTextOf(w, QString(""));
}

void xTable::insertRowAfter(int row) {
    // For -1 or the last row there is nothing below to shift, so only the last row is cleared.
    if (row == -1 || row >= rows_ - 1)
        insertRow(rows_ - 1);
    else
        insertRow(row + 1);
}

void xTable::fitCell(int column, int row) {
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return;
    if (QWidget* w = widget(column, row)) xResize(w, columnWidth(column), rowHeight(row));
}

void xTable::fitFrame() {
    // Resizing cells or the table may lead back into this method; one nested pass is let through
    // and a deeper one returns at once, which bounds the recursion.
    if (depth_ >= 2) return;
    ++depth_;
    const int fw = frameWidth();
    int x = fw + hMargin_, y = fw + vMargin_, c = 0, r = 0;
    // A copy: a cell's geometry change may run code that edits the grid.
    std::vector<QWidget*> cells = cells_;
    for (QWidget* w : cells) {
        xSetGeometry(w, x, y, columnWidth(c), rowHeight(r));
        x += columnWidth(c) + colSpacing_;
        // After the last column the position returns to the left edge and drops by the row's
        // height plus spacing.
        if (c == columns_ - 1) {
            y += rowHeight(r) + rowSpacing_;
            x = fw + hMargin_;
            ++r;
            c = 0;
        } else {
            ++c;
        }
    }
    int sumW = 0, sumH = 0;
    for (int i = 0; i < columns_; ++i)
        sumW += columnWidth(i);
    for (int i = 0; i < rows_; ++i)
        sumH += rowHeight(i);
    // Sizes count every declared row and column, even those without cells. With frame width 1,
    // default margins and spacings, 3 columns and 2 rows of 10, the width is 10 + 0 + 2 + 30 = 42
    // and the height 10 + 3 + 2 + 20 = 35.
    totalW_ = 2 * hMargin_ + (columns_ - 1) * colSpacing_ + 2 * fw + sumW;
    totalH_ = 2 * vMargin_ + (rows_ - 1) * rowSpacing_ + 2 * fw + sumH;
    xResize(this, totalW_, totalH_);
    --depth_;
}
