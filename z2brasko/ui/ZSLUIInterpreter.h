// The interpreter of a user-interface component: the ZSL builtins plus the
// UI builtins, each of which decodes its arguments and calls one operation
// of the abstract user interface.
#pragma once

#include "ZGui.h"
#include "ZSLInterpreter.h"

class ZSLUIInterpreter : public ZSLInterpreter {
  public:
    // A root interpreter that owns `gui`.
    explicit ZSLUIInterpreter(ZGui* gui);
    // A child scope sharing the parent's user interface.
    explicit ZSLUIInterpreter(ZSLUIInterpreter* parent);
    ~ZSLUIInterpreter() override;

    ZSLValue evaluateLocale(const ZSLLocale& locale) override;
    ZSLBasicInterpreter* newChild() override;
    ZSLValue evaluateComponentTerm(const ZSLTerm& term) override;

    void shutdownUI();
    ZGui* gui() const { return gui_; }

  protected:
    // The UI builtins' names are none of the language's operators, special
    // forms or builtins, so those keep their shortcuts.
    bool keepsFastPaths() const override { return true; }
    // A child shares the root's user interface and owns nothing.
    bool childScopesHoldOnlyVariables() const override { return true; }

  private:
    ZGui* gui_;
    bool ownsGui_;
};
