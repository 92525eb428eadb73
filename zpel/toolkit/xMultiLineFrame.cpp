// Frame, scroll bar and their wiring to the text window.
#include "xMultiLineFrame.h"

#include <QFontMetrics>
#include <QResizeEvent>

#include "xLook.h"
#include "xMaxCharWidth.h"

// Joins a scroll bar and a text window and keeps them in step both ways. The window reports its
// page size and line count, from which the bar's range and value are set; the bar's paging,
// stepping and dragging signals scroll the window. On a resize the window settles on whole
// characters first and the frame then takes its size from it.
xVertScrollBar::xVertScrollBar(const xWidgetResInfo* pPRes, QWidget* parent, const char* name)
    : xQScrollBar(Qt::Vertical, parent), path_(pPRes, "scrollbar", "ScrollBar") {
    if (name) setObjectName(name);
    setRange(0, 0);
    setSteps(1, 1);
}

xMultiLineFrame::xMultiLineFrame(const xWidgetResInfo* pPRes, QWidget* parent, const char* name,
                                 int cols, int rows, int bufLen)
    : QFrame(parent), path_(pPRes, "multiline.frame", "MultiLine.Frame") {
    if (name) setObjectName(name);
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
    setFocusPolicy(Qt::NoFocus);
    setLineWidth(3);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    scrollBar_ = new xVertScrollBar(&path_, this, nullptr);
    scrollBar_->setTracking(true);
    // The window's path is built from the caller's path, while the scroll bar's path hangs below
    // the frame's own.
    const xWidgetResInfo copy(*pPRes);
    window_ = new xMultiLineWin(&copy, this, nullptr, cols, rows, bufLen);
    QFontMetrics m(window_->font());
    const int mw = xMaxCharWidth(window_->font());
    scrollBarWidth_ = 2 * mw;
    window_->move(scrollBarWidth_, 0);
    scrollBar_->setGeometry(0, 0, scrollBarWidth_, window_->height());
    setSizeIncrement(mw, m.lineSpacing());
    setMinimumSize(10 * mw, 3 * m.lineSpacing());
    setGeometry(QRect(window_->geometry().topLeft() - QPoint(scrollBarWidth_, 0),
                      QSize(window_->width() + scrollBarWidth_, window_->height())));
    connect(window_, &xMultiLineWin::textSelected, this, &xMultiLineFrame::haveTextSelection);
    connect(window_, &xMultiLineWin::changePageSize, this, &xMultiLineFrame::changePageStep);
    connect(window_, &xMultiLineWin::linesUsedChanged, this, &xMultiLineFrame::changeSBRange);
    connect(scrollBar_, &xQScrollBar::prevPage, this, &xMultiLineFrame::gotoPrevPage);
    connect(scrollBar_, &xQScrollBar::nextPage, this, &xMultiLineFrame::gotoNextPage);
    connect(scrollBar_, &xQScrollBar::prevLine, this, &xMultiLineFrame::gotoPrevLine);
    connect(scrollBar_, &xQScrollBar::nextLine, this, &xMultiLineFrame::gotoNextLine);
    connect(scrollBar_, &QScrollBar::sliderMoved, this, &xMultiLineFrame::gotoOffset);
    // The bar starts with steps of 1; this gives it the real page before the window has reported
    // any size.
    changePageStep(rows);
}

void xMultiLineFrame::changePageStep(int rows) {
    scrollBar_->setSteps(1, rows);
    const int stored = window_->lineCount();
    if (scrollBar_->pageStep() > stored) {
        scrollBar_->setRange(0, 0);
    } else {
        // The largest value is the top line of the last full page: 100 stored lines and a page of
        // 20 give 0 to 80. The range must come before the value, because Qt clamps a value to the
        // range in force.
        scrollBar_->setRange(0, stored - scrollBar_->pageStep());
        scrollBar_->setValue(window_->bottomLineOfs() - scrollBar_->pageStep() + 1);
    }
    scrollBar_->show();
}

void xMultiLineFrame::changeSBRange(int count) {
    if (count > scrollBar_->pageStep()) {
        scrollBar_->setRange(0, count - scrollBar_->pageStep());
        scrollBar_->setValue(window_->bottomLineOfs() - scrollBar_->pageStep() + 1);
    } else {
        scrollBar_->setRange(0, 0);
    }
    scrollBar_->show();
}

void xMultiLineFrame::haveTextSelection(QString word) {
    xMultiLineTextSelection sel;
    QString name = objectName();
    if (name.isEmpty() && parentWidget()) name = parentWidget()->objectName();
    // A word starting with '#' names the target itself, so it travels as winName and text stays
    // empty. Other words travel as text under the frame's name, or the parent's if the frame has
    // none.
    if (word.startsWith('#')) {
        sel.winName = word;
    } else {
        sel.winName = name;
        sel.text = word;
    }
    emit textSelected(sel);
}

void xMultiLineFrame::mouseDoubleClickEvent(QMouseEvent* e) {
    window_->mouseDoubleClickEvent(e);
}

void xMultiLineFrame::resizeEvent(QResizeEvent* e) {
    window_->resize(e->size().width() - scrollBarWidth_, e->size().height());
    if (window_->width() + scrollBarWidth_ != e->size().width() ||
        window_->height() != e->size().height())
        resize(window_->width() + scrollBarWidth_, window_->height());
    scrollBar_->resize(scrollBarWidth_, window_->height());
}
