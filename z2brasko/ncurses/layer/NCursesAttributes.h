// The colours that forms and menus take from the running application: the
// layer knows only this interface, the front-end's application object
// implements it and registers itself while it lives.
#pragma once

#include "NCursesCurses.h"

namespace z2nc {

class NCursesAttributes {
  public:
    virtual ~NCursesAttributes() = default;
    virtual chtype foregroundAttr() const = 0;
    virtual chtype backgroundAttr() const = 0;
    virtual chtype inactiveAttr() const = 0;
    virtual chtype labelAttr() const = 0;
    virtual chtype dialogBackgroundAttr() const = 0;

    // The running application object, or null.
    static NCursesAttributes* current;
};

} // namespace z2nc
