// The "ncurses" component and its creator in the list of built-in
// components.
#include "Z2NcursesComponent.h"

#include <cstring>

#include "ZGuiNcurses.h"

Z2NcursesComponent::~Z2NcursesComponent() = default;

ZSLValue Z2NcursesComponent::evaluate(const ZSLValue& value) {
    if (!interpreter) interpreter = std::make_unique<ZSLUIInterpreter>(new ZGuiNcurses(argc, argv));
    return interpreter->evaluate(value);
}

void Z2NcursesComponent::result(const ZSLValue&) {
    interpreter.reset();
}

void Z2NcursesComponent::setServerOptions(int count, char** words) {
    argc = count;
    argv = words;
}

Z2Component* Z2CCNcurses::create(const char* name) {
    if (!name || std::strcmp(name, "ncurses") != 0) return nullptr;
    return new Z2NcursesComponent;
}

namespace {
Z2CCNcurses ncursesCreator;
} // namespace
