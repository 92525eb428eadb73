// The scrolling text window of every IRC window: wraps each message at word
// boundaries to its width in characters, keeps the rows in its ring, follows
// new rows while the view is at the bottom and draws the in-band attributes.
#pragma once

#include <QFont>
#include <QWidget>

#include "xMultiLineBuf.h"
#include "xWidgetResInfo.h"

class xMultiLineWin : public QWidget, public xMultiLineBuf {
    Q_OBJECT
  public:
    xMultiLineWin(const xWidgetResInfo* pPRes, QWidget* parent, const char* name, int cols,
                  int rows, int bufLen);

    // One message; returns no row.
    const QByteArray* putString(const char* text) override;
    virtual int bottomLineOfs() const { return botLineOfs; }
    virtual bool testForScroll() const;

    int rowsShown() const { return rows_; }
    int columns() const { return cols_; }
    const QFont& baseFont() const { return baseFont_; }
    static void setColorTable(const int table[16][3]) { xSetColorTable(table); }

    void mouseDoubleClickEvent(QMouseEvent* e) override;

  public slots:
    void scrollWindow(int n);
    void scrollToLine(int line);
    void inputText(const char* text) { putString(text); }
    void scrollWindowImage(int n);
    void updateImage(int n);

  signals:
    void changePageSize(int rows);
    void linesUsedChanged(int count);
    void textSelected(QString word);

  protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void putWord(QByteArray& row, QByteArray& word, int& chCnt, char delimiter);
    void flushRow(const QByteArray& row);

    xWidgetResInfo path_;
    QFont baseFont_;
    int botLineOfs = 0;
    int rows_, cols_, bufLen_;
};
