// The agent behind "ag_dumpto": writes any value into a file, indented.
#pragma once

#include <cstdio>

#include "SCRAgent.h"

class DumpTo : public SCRAgent {
  public:
    ZSLValue Read(const ZSLPath& path) override;
    ZSLValue Write(const ZSLPath& path, const ZSLValue& value) override;
    ZSLValue Dir(const ZSLPath& path) override;

  private:
    FILE* openFile(const ZSLPath& path, bool writing, std::string& name);
    bool dumpValue(FILE* file, int depth, const ZSLValue& value);
};
