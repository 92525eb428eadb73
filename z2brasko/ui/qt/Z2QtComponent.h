// The server component "qt": the graphical user interface, with Qt running
// in a thread of its own behind the thread proxy.
#pragma once

#include <memory>

#include "Z2Component.h"
#include "ZSLUIInterpreter.h"

class Z2QtComponent : public Z2Component {
  public:
    ~Z2QtComponent() override;
    bool isServer() override { return true; }
    std::string name() override { return "qt"; }
    ZSLValue evaluate(const ZSLValue& value) override;
    void result(const ZSLValue& value) override;
    void setServerOptions(int argc, char** argv) override;

    // Whether a UI thread runs now (tests).
    bool hasUI() const { return interpreter_ != nullptr; }

  private:
    int optionCount_ = 0;
    char** optionVector_ = nullptr;
    std::unique_ptr<ZSLUIInterpreter> interpreter_;
};
