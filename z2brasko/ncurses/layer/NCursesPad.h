// A pad: a window larger than the screen, never drawn by itself; a derived
// class copies the part it wants into a window.
#pragma once

#include "NCursesWindow.h"

namespace z2nc {

class NCursesPad : public NCursesWindow {
  public:
    NCursesPad(int lines, int columns);

    int refresh() override { return 0; }
    int noutrefresh() override { return 0; }
};

} // namespace z2nc
