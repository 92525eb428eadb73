// The server component "ncurses": the text-terminal user interface, built
// on the first value a client sends and ended by its result.
#pragma once

#include <memory>

#include "Z2Component.h"
#include "ZSLUIInterpreter.h"

class Z2NcursesComponent : public Z2Component {
  public:
    ~Z2NcursesComponent() override;
    bool isServer() override { return true; }
    std::string name() override { return "ncurses"; }
    ZSLValue evaluate(const ZSLValue& value) override;
    void result(const ZSLValue& value) override;
    void setServerOptions(int argc, char** argv) override;

  private:
    int argc = 0;
    char** argv = nullptr;
    std::unique_ptr<ZSLUIInterpreter> interpreter;
};

// What the program's "ncurses" creator looks up in the loaded module.
extern "C" Z2Component* z2CreateNcursesComponent();
