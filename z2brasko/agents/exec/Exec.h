// The agent behind "ag_exec": mounts, directories, modules, file systems
// and swap areas, one Write each.
#pragma once

#include "SCRAgent.h"

class Exec : public SCRAgent {
  public:
    ZSLValue Read(const ZSLPath& path) override;
    ZSLValue Write(const ZSLPath& path, const ZSLValue& value) override;
    ZSLValue Dir(const ZSLPath& path) override;
};
