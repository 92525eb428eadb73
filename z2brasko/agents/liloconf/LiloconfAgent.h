// The agent behind "ag_liloconf": /etc/lilo.conf as global options and a
// list of boot sections.
#pragma once

#include "SCRAgent.h"

class LiloconfAgent : public SCRAgent {
  public:
    ZSLValue Read(const ZSLPath& path) override;
    ZSLValue Write(const ZSLPath& path, const ZSLValue& value) override;
    ZSLValue Dir(const ZSLPath& path) override;
};
