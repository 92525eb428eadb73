// The agent behind "ag_xf86config": writes a script's X server settings
// into a probe-value file and runs kelmo on it.
#pragma once

#include "SCRAgent.h"

class Xf86ConfigAgent : public SCRAgent {
  public:
    ZSLValue Read(const ZSLPath& path) override;
    ZSLValue Write(const ZSLPath& path, const ZSLValue& value) override;
    ZSLValue Dir(const ZSLPath& path) override;
};
