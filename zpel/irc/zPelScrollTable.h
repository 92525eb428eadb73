// What the server table and the people table share: a fixed number of data
// rows over a longer list, one selected row, a vertical scroll bar, and the
// mouse and key moves over them.  The subclass owns the list and fills the
// rows (showRows).
#pragma once

#include <QScrollBar>

#include "xFrame.h"
#include "xMouseEvent.h"
#include "xTable.h"

class zPelScrollTable : public xFrame {
    Q_OBJECT
  public:
    using xFrame::xFrame;

    virtual int count() const = 0;
    int topRow() const { return topRow_; }
    int selectedRow() const { return selRow_; }
    int rows() const { return rows_; }
    xTable* dataTable() const { return data_; }
    QScrollBar* scrollBar() const { return bar_; }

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
};
