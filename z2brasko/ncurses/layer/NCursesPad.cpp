// The pad constructor: counted like the default window, uncounted again
// when curses refuses the pad.
#include "NCursesPad.h"

namespace z2nc {

NCursesPad::NCursesPad(int lines, int columns) {
    cursesWin = ::newpad(lines, columns);
    if (!cursesWin) {
        --windowCount;
        raiseError("Cannot construct window");
    }
    ownsWin = true;
}

} // namespace z2nc
