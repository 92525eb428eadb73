// The "qt" component and its creator in the list of built-in components.
#include "Z2QtComponent.h"

#include <cstring>

#include "ZGuiThread.h"

Z2QtComponent::~Z2QtComponent() = default;

ZSLValue Z2QtComponent::evaluate(const ZSLValue& value) {
    if (!interpreter_)
        interpreter_ =
            std::make_unique<ZSLUIInterpreter>(new ZGuiThread(optionCount_, optionVector_));
    return interpreter_->evaluate(value);
}

void Z2QtComponent::result(const ZSLValue&) {
    if (!interpreter_) return;
    interpreter_->shutdownUI();
    interpreter_.reset();
}

void Z2QtComponent::setServerOptions(int argc, char** argv) {
    optionCount_ = argc;
    optionVector_ = argv;
}

namespace {
class Z2CCQt : public Z2ComponentCreator {
  public:
    Z2CCQt() : Z2ComponentCreator(0) {}
    Z2Component* create(const char* name) override {
        if (!name || strcmp(name, "qt") != 0) return nullptr;
        return new Z2QtComponent;
    }
    bool isServerCreator() override { return true; }
};
Z2CCQt qtCreator;
} // namespace
