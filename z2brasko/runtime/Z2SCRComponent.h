// The "scr" server: a router agent that forwards each request to the agent
// component mounted at the longest matching path prefix.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "SCRAgent.h"
#include "Z2Component.h"

class ScriptingAgent : public SCRAgent {
  public:
    ~ScriptingAgent() override;
    ZSLValue Read(const ZSLPath& path) override;
    ZSLValue Write(const ZSLPath& path, const ZSLValue& value) override;
    ZSLValue Dir(const ZSLPath& path) override;
    ZSLValue Execute(const ZSLPath& path) override;
    ZSLValue otherCommand(const ZSLTerm& term) override;
    bool keepsSecrets(const ZSLPath& path) override;

    ZSLValue mount(const ZSLTerm& agentTerm, const ZSLPath& path);
    ZSLValue forward(const char* kind, const ZSLPath& path, const ZSLValue& value);

  private:
    // The mount handling path (the longest prefix), -1 for none.
    int mountFor(const ZSLPath& path) const;

    std::vector<std::pair<std::unique_ptr<Z2Component>, ZSLPath>> mounts_;
};

class Z2SCRComponent : public Z2Component {
  public:
    ~Z2SCRComponent() override;
    bool isServer() override { return true; }
    std::string name() override { return "scr"; }
    ZSLValue evaluate(const ZSLValue& value) override;

  private:
    void readMountDirectory(const std::string& directory);

    std::unique_ptr<SCRInterpreter> interpreter_;
    std::unique_ptr<ScriptingAgent> router_;
};
