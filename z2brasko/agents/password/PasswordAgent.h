// The agent behind "ag_password": root's encrypted password into the shadow
// file of the installed system.
#pragma once

#include "SCRAgent.h"

class PasswordAgent : public SCRAgent {
  public:
    ZSLValue Read(const ZSLPath& path) override;
    ZSLValue Write(const ZSLPath& path, const ZSLValue& value) override;
    ZSLValue Dir(const ZSLPath& path) override;
    bool keepsSecrets(const ZSLPath&) override { return true; }
};
