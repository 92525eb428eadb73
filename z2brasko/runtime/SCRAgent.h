// The agent interface of the system configuration repository and the
// interpreter that maps Read, Write, Dir, Execute and any other term onto
// one agent.
#pragma once

#include "ZSLInterpreter.h"

class SCRAgent {
  public:
    SCRAgent() = default;
    SCRAgent(const SCRAgent&) = delete;
    SCRAgent& operator=(const SCRAgent&) = delete;
    virtual ~SCRAgent() = default;
    virtual ZSLValue Read(const ZSLPath& path) = 0;
    virtual ZSLValue Write(const ZSLPath& path, const ZSLValue& value) = 0;
    virtual ZSLValue Dir(const ZSLPath& path) = 0;
    virtual ZSLValue Execute(const ZSLPath& path);
    // Any other term that no definition took.  Terms named like an
    // operator, a special form or a builtin of the language stay the
    // language's and do not come here (the interpreter keeps its fast
    // paths for them).
    virtual ZSLValue otherCommand(const ZSLTerm& term);
    // Whether what is written below path is a secret (a password hash):
    // such values never reach a log.
    virtual bool keepsSecrets(const ZSLPath& path);
};

class SCRInterpreter : public ZSLInterpreter {
  public:
    // The caller keeps the agent alive as long as the interpreter.
    SCRInterpreter(SCRAgent* agent, ZSLBasicInterpreter* parent);
    ~SCRInterpreter() override = default;
    ZSLBasicInterpreter* newChild() override;
    ZSLValue evaluateComponentTerm(const ZSLTerm& term) override;

    SCRAgent* agent() const { return agent_; }

  protected:
    bool keepsFastPaths() const override { return true; }
    // Every scope shares the agent.
    bool childScopesHoldOnlyVariables() const override { return true; }

  private:
    SCRAgent* agent_;
};
