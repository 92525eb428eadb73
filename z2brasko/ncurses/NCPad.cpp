// Scrolling a document under its view: every move is clamped to the
// document, then the view's part of it is drawn.
#include "NCPad.h"

#include <algorithm>
#include <limits>

// Scrolls a view over a document. The movement methods change topRow or leftCol without checking,
// then Clamped measures the document, pulls the position back into range and paints. Painting
// alone does not update the window; refresh and noutrefresh do that as well.
void NCPad::SetView(std::unique_ptr<z2nc::NCursesWindow> window) {
    if (window && window.get() == view.get()) return;
    view = std::move(window);
    if (!view) {
        topRow = leftCol = maxTopRow = maxLeftCol = lastViewRow = lastViewCol = 0;
        return;
    }
    topRow = leftCol = 0;
    Measure(view->height() + 1);
}

void NCPad::Measure(int wanted) {
    lines = std::max(extent ? extent(wanted) : 1, 1);
    lastViewRow = std::min(height() - 1, view->height() - 1);
    lastViewCol = std::min(width() - 1, view->width() - 1);
    // With a height of 100 and a view of 10 rows, lastViewRow is 9 and maxTopRow 90. A document
    // shorter than the view gives 0, so it cannot scroll.
    maxTopRow = height() - 1 - lastViewRow;
    maxLeftCol = width() - 1 - lastViewCol;
}

int NCPad::CopyToView() {
    if (!view) return 0;
    if (paint) paint(*view, topRow, leftCol);
    return OK;
}

int NCPad::refresh() {
    int result = CopyToView();
    if (view) view->refresh();
    return result;
}

int NCPad::noutrefresh() {
    int result = CopyToView();
    if (view) view->noutrefresh();
    return result;
}

int NCPad::Clamped() {
    if (!view) return 0;
    // The limits are renewed before clamping, looking one line past the view's new bottom.
    Measure(topRow + view->height() + 1);
    topRow = std::clamp(topRow, 0, maxTopRow);
    leftCol = std::clamp(leftCol, 0, maxLeftCol);
    return CopyToView();
}

int NCPad::LineDown() {
    ++topRow;
    return Clamped();
}
int NCPad::LineUp() {
    --topRow;
    return Clamped();
}
int NCPad::ColumnRight() {
    ++leftCol;
    return Clamped();
}
int NCPad::ColumnLeft() {
    --leftCol;
    return Clamped();
}
int NCPad::PageDown() {
    if (view) topRow += view->height();
    return Clamped();
}
int NCPad::PageUp() {
    if (view) topRow -= view->height();
    return Clamped();
}
int NCPad::Top() {
    topRow = 0;
    return Clamped();
}
int NCPad::Bottom() {
    // Clamped wraps the whole document to find its last page.
    topRow = std::numeric_limits<int>::max() / 2;
    // Half the largest int lets Clamped add the view height without overflow.
    return Clamped();
}
