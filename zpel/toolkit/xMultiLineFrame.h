// The sunken frame around a text window: a vertical scroll bar on its left,
// the window on its right; a double-clicked word leaves it as a selection
// record naming the window.
#pragma once

#include <QFrame>

#include "compat/xQScrollBar.h"
#include "xMultiLineWin.h"

class xVertScrollBar : public xQScrollBar {
    Q_OBJECT
  public:
    xVertScrollBar(const xWidgetResInfo* pPRes, QWidget* parent, const char* name);

  private:
    xWidgetResInfo path_;
};

class xMultiLineFrame : public QFrame {
    Q_OBJECT
  public:
    xMultiLineFrame(const xWidgetResInfo* pPRes, QWidget* parent, const char* name, int cols,
                    int rows, int bufLen);

    xMultiLineWin* multiLineWin() const { return window_; }
    xVertScrollBar* scrollBar() const { return scrollBar_; }

  public slots:
    void changePageStep(int rows);
    void changeSBRange(int count);
    void gotoOffset(int line) { window_->scrollToLine(line); }
    void gotoPrevPage() { window_->scrollWindow(-scrollBar_->pageStep()); }
    void gotoNextPage() { window_->scrollWindow(scrollBar_->pageStep()); }
    void gotoPrevLine() { window_->scrollWindow(-1); }
    void gotoNextLine() { window_->scrollWindow(1); }
    void haveTextSelection(QString word);

  signals:
    void textSelected(xMultiLineTextSelection sel);

  protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    xWidgetResInfo path_;
    xVertScrollBar* scrollBar_;
    xMultiLineWin* window_;
    int scrollBarWidth_;
};
