// The pad of the rich-text widget: it owns the view window it is shown
// in and copies the part of itself at (topRow, leftCol) into it.
#pragma once

#include <memory>

#include "NCursesPad.h"

class NCPad : public z2nc::NCursesPad {
  public:
    NCPad(int lines, int columns) : NCursesPad(lines, columns) {}
    ~NCPad() noexcept(false) override;

    int refresh() override;
    int noutrefresh() override;
    virtual int LineDown();
    virtual int LineUp();
    virtual int ColumnRight();
    virtual int ColumnLeft();

    void SetView(std::unique_ptr<z2nc::NCursesWindow> window);
    int CopyToView();
    int TopRow() const { return topRow; }
    z2nc::NCursesWindow* View() const { return view.get(); }

  private:
    int Clamped();

    std::unique_ptr<z2nc::NCursesWindow> view;
    int topRow = 0;
    int leftCol = 0;
    int maxTopRow = 0;
    int maxLeftCol = 0;
    int lastViewRow = 0;
    int lastViewCol = 0;
};
