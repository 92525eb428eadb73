// A fixed grid of cell widgets (labels and edit fields) with per-column
// widths, per-row heights, margins, spacings and one highlighted row; it
// relays the cells' mouse signals as its own.
#pragma once

#include <QFrame>
#include <QHash>

#include <vector>

#include "compat/xWidgetHooks.h"
#include "xMouseEvent.h"
#include "xNaturalFit.h"
#include "xWidgetResInfo.h"

// Callers add cells row by row, set sizes, margins and spacings, then call fitFrame(), which
// places the cells and resizes the table to the computed total. The setters only store values, so
// a later change shows after another fit. Row operations take a cell widget and look up its row,
// which lets a mouse handler pass the cell it was given.
class xTable : public xHooked<QFrame>, public xNaturalFit {
    Q_OBJECT
  public:
    xTable(const xWidgetResInfo* path, QWidget* parent, const char* name, int columns, int rows);
    ~xTable() override;

    // Cells come in row order: (column c, row r) is index c + r * columns.
    void addWidget(QWidget* cell);
    void setColumnWidth(int column, int width);
    void setColumnWidth(int width);
    void setRowHeight(int row, int height);
    void setRowHeight(int height);
    // A column without a stored width counts as 10 pixels, and so does a row without a height.
    int columnWidth(int column) const { return columnWidths_.value(column, 10); }
    int rowHeight(int row) const { return rowHeights_.value(row, 10); }
    // Horizontal first, unlike a frame's margins.
    void setMargins(int horizontal, int vertical) {
        hMargin_ = horizontal;
        vMargin_ = vertical;
    }
    void setColumnSpacing(int spacing) { colSpacing_ = spacing; }
    void setRowSpacing(int spacing) { rowSpacing_ = spacing; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int highlightedRow() const { return highlighted_; }
    int totalWidth() const { return totalW_; }
    int totalHeight() const { return totalH_; }

    QWidget* widget(int column, int row) const;
    QWidget* cell(int index) const;
    // Refers to the live vector, which changes when a cell is added or destroyed; copy it before
    // running code that may do either.
    const std::vector<QWidget*>& iterator() const { return cells_; }
    int rowOf(const QWidget* cell) const;

    void highlightRowOf(QWidget* cell);
    void clearHighlight();
    void enable(QWidget* cell);
    void disable();
    void clear();
    void insertRowAfter(int row);
    void insertRow(int row);
    void fitCell(int column, int row);
    void fitFrame() override;

    const xWidgetResInfo* resInfo() const { return &path_; }

  public slots:
    void gotMousePressed(xMouseEvent* event);
    void gotMouseReleased(xMouseEvent* event);
    void gotMouseDoubleClicked(xMouseEvent* event);
    void gotMouseMoved(xMouseEvent* event);

  signals:
    void mousePressed(xMouseEvent* event);
    void mouseReleased(xMouseEvent* event);
    void mouseDoubleClicked(xMouseEvent* event);
    void mouseMoved(xMouseEvent* event);

  private:
    std::vector<QWidget*> rowCells(int row) const;
    void mark(int row, bool on);

    xWidgetResInfo path_;
    std::vector<QWidget*> cells_;
    int rows_, columns_;
    // Both stay 0 until the first fitFrame().
    int totalW_ = 0, totalH_ = 0;
    int hMargin_ = 5, vMargin_ = 5;
    int colSpacing_ = 0, rowSpacing_ = 3;
    // Row last marked by highlightRowOf() or enable(), -1 before that; clearHighlight() and
    // disable() leave the number unchanged.
    int highlighted_ = -1;
    // Nesting level of fitFrame(), raised on entry and lowered on exit.
    int depth_ = 0;
    QHash<int, int> columnWidths_, rowHeights_;
};
