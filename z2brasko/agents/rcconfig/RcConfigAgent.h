// The agent behind "ag_rcconfig": merges a script's settings into the
// central configuration file through tamblo.
#pragma once

#include "SCRAgent.h"

class RcConfigAgent : public SCRAgent {
  public:
    ZSLValue Read(const ZSLPath& path) override;
    ZSLValue Write(const ZSLPath& path, const ZSLValue& value) override;
    ZSLValue Dir(const ZSLPath& path) override;
};
