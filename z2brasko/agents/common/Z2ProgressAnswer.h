// What a server's answer to a client's progress term means, the same for
// every client that reports progress (makefs, packager).
#pragma once

#include "Z2Log.h"
#include "ZSLValue.h"

// nil goes on (void answered), the path .cancel stops with .cancel, and
// anything else is logged as message 30 and stops with .error.
inline ZSLValue progressAnswer(const char* component, const ZSLValue& answer) {
    if (answer.isNull() || answer->isVoid()) return ZSLVoid();
    if (answer->isPath()) {
        const ZSLPathRep* p = static_cast<const ZSLPathRep*>(answer.rep());
        if (p->length() == 1 && p->component(0) == "cancel") return ZSLPath(".cancel");
    }
    logMessage(3, component, 30, "displayserver returned %s", answer.toString().c_str());
    return ZSLPath(".error");
}
