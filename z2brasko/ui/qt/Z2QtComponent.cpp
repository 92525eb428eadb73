// The "qt" component and the entry through which the program makes it once
// it has loaded the Qt front-end module.
#include "Z2QtComponent.h"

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

// What the program's "qt" creator looks up in the loaded module.
extern "C" __attribute__((visibility("default"))) Z2Component* z2CreateQtComponent() {
    return new Z2QtComponent;
}
