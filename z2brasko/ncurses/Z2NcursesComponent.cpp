// The "ncurses" component and the entry through which the program makes it
// once it has loaded the text-terminal front-end module.
#include "Z2NcursesComponent.h"

#include "NCursesException.h"
#include "Z2Log.h"
#include "ZGuiNcurses.h"

Z2NcursesComponent::~Z2NcursesComponent() = default;

ZSLValue Z2NcursesComponent::evaluate(const ZSLValue& value) {
    // A curses error (a dialog too large for the screen, a refused window)
    // ends only the UI call: the script gets void and goes on, with the
    // terminal as the front-end keeps it.
    try {
        if (!interpreter)
            interpreter = std::make_unique<ZSLUIInterpreter>(new ZGuiNcurses(argc, argv));
        return interpreter->evaluate(value);
    } catch (const z2nc::NCursesException& e) {
        logMessage(2, "ncurses", 2, "%s: %s", e.className(), e.message ? e.message : "");
        return ZSLVoid();
    }
}

void Z2NcursesComponent::result(const ZSLValue&) {
    interpreter.reset();
}

void Z2NcursesComponent::setServerOptions(int count, char** words) {
    argc = count;
    argv = words;
}

// What the program's "ncurses" creator looks up in the loaded module.
extern "C" __attribute__((visibility("default"))) Z2Component* z2CreateNcursesComponent() {
    return new Z2NcursesComponent;
}
