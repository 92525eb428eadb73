// The agent behind "ag_liloconf": /etc/lilo.conf as global options and a
// list of boot sections.
#pragma once

#include <istream>

#include "SCRAgent.h"

// The [global options, sections] value of a lilo.conf text.
ZSLValue parseLiloConf(std::istream& in);

class LiloconfAgent : public SCRAgent {
  public:
    ZSLValue Read(const ZSLPath& path) override;
    ZSLValue Write(const ZSLPath& path, const ZSLValue& value) override;
    ZSLValue Dir(const ZSLPath& path) override;
};
