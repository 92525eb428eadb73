// The scrolling view of the rich-text widget: a document `columns` wide of
// which only the part at (topRow, leftCol) that the view shows is ever
// drawn, and whose lines need only be known as far as the view has gone,
// so a long text costs no more to show than a short one.
#pragma once

#include <functional>
#include <memory>

#include "NCursesWindow.h"

class NCPad {
  public:
    // Draws the document's part from (row, column) on into the whole view.
    using Painter = std::function<void(z2nc::NCursesWindow& view, int row, int column)>;
    // The document's lines when there are at most `wanted`, else more.
    using Extent = std::function<int(int wanted)>;

    NCPad(Extent extent, int columns, Painter painter)
        : extent(std::move(extent)), columns(columns), paint(std::move(painter)) {}
    virtual ~NCPad() = default;

    // The lines known so far.
    int height() const { return lines; }
    int width() const { return columns; }
    int refresh();
    int noutrefresh();
    virtual int LineDown();
    virtual int LineUp();
    virtual int ColumnRight();
    virtual int ColumnLeft();
    // A view's height down or up, and the document's first or last page.
    int PageDown();
    int PageUp();
    int Top();
    int Bottom();

    void SetView(std::unique_ptr<z2nc::NCursesWindow> window);
    int CopyToView();
    int TopRow() const { return topRow; }
    z2nc::NCursesWindow* View() const { return view.get(); }

  private:
    int Clamped();
    // The view's limits over the document as far as `wanted` lines.
    void Measure(int wanted);

    Extent extent;
    int lines = 1;
    int columns;
    Painter paint;
    std::unique_ptr<z2nc::NCursesWindow> view;
    int topRow = 0;
    int leftCol = 0;
    int maxTopRow = 0;
    int maxLeftCol = 0;
    int lastViewRow = 0;
    int lastViewCol = 0;
};
