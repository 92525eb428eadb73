// What the server table and the people table share: a fixed number of data
// rows over a longer list, one selected row, a vertical scroll bar, and the
// mouse and key moves over them.  The subclass owns the list and fills the
// rows (showRows).
#pragma once

#include <QLineEdit>
#include <QScrollBar>
#include <QShortcut>

#include <vector>

#include "xFrame.h"
#include "xMouseEvent.h"
#include "xTable.h"

class zPelScrollTable : public xFrame {
    Q_OBJECT
  public:
    // Lets Home and End pass an edit line by to the table's shortcuts.
    static QObject* homeEndFilter();
    zPelScrollTable(const xWidgetResInfo* path, QWidget* parent, const char* name, int rows);
    ~zPelScrollTable() override;

    virtual int count() const = 0;
    int topRow() const { return topRow_; }
    int selectedRow() const { return selRow_; }
    int rows() const { return rows_; }
    xTable* dataTable() const { return data_; }
    QScrollBar* scrollBar() const { return bar_; }

    // The Home and End keys of the windows around a table.
    void highlightFirst();
    void highlightLast();
    // The keys the windows give their table (Page Up/Down, Up, Down, and
    // Home and End through the window's own slots).
    template <class W>
    void installKeys(W* window, void (W::*first)(), void (W::*last)(),
                     std::vector<QShortcut*>& out);

  public slots:
    virtual void showRows(int row) = 0;
    virtual void haveMousePressed(xMouseEvent* event);
    virtual void haveMouseDoubleClicked(xMouseEvent* event);
    virtual void highlightTopRow();
    virtual void highlightRow(int row);
    virtual void highlightNext();
    virtual void highlightPrev();
    virtual void scroll(int row);
    virtual void scrollBack();
    virtual void scrollFwd();
    virtual void scrollPageBack();
    virtual void scrollPageFwd();

  signals:
    void rowClicked(int row);
    void rowDoubleClicked(int row);
    void returnPressed();

  protected:
    // The layout: a row frame holding the scroll bar and a column of
    // tables (and whatever else the subclass stacks there).
    void beginLayout(const xWidgetResInfo* path);
    xTable* addTable(const xWidgetResInfo* path, int columns, int rows);
    xFrame* columnFrame() const { return column_; }
    // Stacks the column (in the order given), gives every table the column
    // widths and a row height of a line plus 10, sizes the bar and frames,
    // and ties the data table's mouse signals.
    void endLayout(const std::vector<QWidget*>& column, const std::vector<int>& widths);

    // The scroll bar's range for the list's length; top and selection to 0.
    void resetScroll();
    // The same, keeping the view and the selection where they are.
    void fitScrollRange();
    // After the rows from topRow were filled (filled of them hold an
    // entry): the selected row highlighted when in view, else none.
    void markSelection(int filled);
    void highlightVisible(int offset);
    int rowOfEvent(xMouseEvent* event) const;

    QScrollBar* bar_ = nullptr;
    xTable* data_ = nullptr;
    int topRow_ = 0, selRow_ = 0, rows_ = 0;
    bool scrollConnected_ = false;

  private:
    xFrame* rowFrame_ = nullptr;
    xFrame* column_ = nullptr;
    std::vector<xTable*> tables_;
    std::vector<QWidget*> stacked_;
};

template <class W>
void zPelScrollTable::installKeys(W* window, void (W::*first)(), void (W::*last)(),
                                  std::vector<QShortcut*>& out) {
    const struct {
        int key;
        void (zPelScrollTable::*move)();
    } moves[] = {{Qt::Key_PageUp, &zPelScrollTable::scrollPageBack},
                 {Qt::Key_PageDown, &zPelScrollTable::scrollPageFwd},
                 {Qt::Key_Up, &zPelScrollTable::highlightPrev},
                 {Qt::Key_Down, &zPelScrollTable::highlightNext}};
    for (const auto& k : moves) {
        out.push_back(new QShortcut(QKeySequence(k.key), window));
        connect(out.back(), &QShortcut::activated, this, k.move);
    }
    // The window's edit lines would take Home and End for themselves.
    for (QLineEdit* e : window->template findChildren<QLineEdit*>())
        e->installEventFilter(homeEndFilter());
    out.push_back(new QShortcut(QKeySequence(Qt::Key_Home), window));
    connect(out.back(), &QShortcut::activated, window, first);
    out.push_back(new QShortcut(QKeySequence(Qt::Key_End), window));
    connect(out.back(), &QShortcut::activated, window, last);
}
