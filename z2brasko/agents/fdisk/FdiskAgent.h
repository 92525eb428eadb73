// The agent behind "ag_fdisk": a disk's partitions and geometry, and changes
// to its table that reach the disk only when every one went through.
#pragma once

#include "SCRAgent.h"

class FdiskAgent : public SCRAgent {
  public:
    ZSLValue Read(const ZSLPath& path) override;
    ZSLValue Write(const ZSLPath& path, const ZSLValue& value) override;
    ZSLValue Dir(const ZSLPath& path) override;
};
