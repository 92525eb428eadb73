// ZSL scripts as client components, run by the workflow manager.
#pragma once

#include "Z2Component.h"

class Z2ScriptComponent : public Z2Component {
  public:
    Z2ScriptComponent(const std::string& name, const ZSLValue& script);
    bool isServer() override { return false; }
    std::string name() override { return name_; }
    ZSLValue doActualWork(Z2Component* server) override;
    void setArguments(const ZSLValue& arguments) override { arguments_ = arguments; }

  private:
    ZSLValue script_;
    ZSLValue arguments_{ZSLNull()};
    std::string name_;
};

// The first-line test for a script that names z2gf as its interpreter.
bool z2IsInterpreterLine(const char* line);

// When a script file was found under `name` but did not parse: its first
// syntax error ("Syntax error in FILE, line N: ..."); else empty.
std::string z2ScriptParseError(const std::string& name);
