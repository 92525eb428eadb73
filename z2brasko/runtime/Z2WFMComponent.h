// The workflow manager "wfm": runs a script against a user-interface server,
// with the UI, SCR, CallModule, Args, On and file and shell terms.
#pragma once

#include <memory>

#include "Z2Component.h"
#include "ZSLInterpreter.h"

class WFMInterpreter : public ZSLInterpreter {
  public:
    WFMInterpreter(Z2Component* uiServer, const ZSLTerm& moduleTerm, WFMInterpreter* parent);
    ~WFMInterpreter() override;
    ZSLBasicInterpreter* newChild() override;
    ZSLValue evaluateComponentTerm(const ZSLTerm& term) override;

    std::string moduleName() const;

  protected:
    // Its own terms have names of their own; operators, special forms and
    // builtins are the language's.
    bool keepsFastPaths() const override { return true; }
    // A child hands its component terms to the root, which alone holds the
    // SCR server; a child holds only its variables.
    bool childScopesHoldOnlyVariables() const override { return true; }

  private:
    ZSLValue sendTo(Z2Component* component, const ZSLValue& value);
    ZSLValue evaluateSCR(const ZSLValue& value);
    ZSLValue callModule(const ZSLTerm& module);
    ZSLValue args(int64_t n);
    // The file and shell terms; a null handle when the arguments do not fit.
    ZSLValue evaluateFileTerm(const std::string& name, const ZSLTermRep* term);

    Z2Component* uiServer_;
    std::unique_ptr<Z2Component> scrServer_;
    ZSLTerm moduleTerm_;
    WFMInterpreter* parent_;
};

class Z2WFMComponent : public Z2Component {
  public:
    bool isServer() override { return false; }
    std::string name() override { return "wfm"; }
    ZSLValue doActualWork(Z2Component* server) override;
    void setArguments(const ZSLValue& arguments) override;

  private:
    ZSLTerm arguments_{ZSLNull()};
};

// The file and shell terms, usable without a workflow manager.
ZSLValue wfmRead(const std::string& file, bool inLevels);
ZSLValue wfmReadString(const std::string& file);
bool wfmWrite(const std::string& file, const ZSLValue& value, int mode);
bool wfmSymlink(const std::string& target, const std::string& link);
bool wfmMkdir(const std::string& directory);
// The exit status of the command, or a null handle when it could not run or
// its shell was ended by a signal.
ZSLValue wfmShell(const std::string& command, const ZSLMapRep* environment);
