// The workflow manager and its interpreter.
#include "Z2WFMComponent.h"

#include "Z2Log.h"
#include "ZSLStackGuard.h"

// Runs a script as a module: it evaluates the script and sends its UI, SCR and CallModule terms to
// the component in charge. Z2WFMComponent needs setArguments first, with a term holding the script
// and the module term, and doActualWork then starts the outermost interpreter. Scopes are child
// interpreters that share the UI server and module term, but component terms are answered by the
// outermost one, which therefore holds the run's single scr server. CallModule creates another
// client, and a script client starts a workflow manager of its own.
WFMInterpreter::WFMInterpreter(Z2Component* uiServer, const ZSLTerm& moduleTerm,
                               WFMInterpreter* parent)
    : ZSLInterpreter(parent), uiServer_(uiServer), moduleTerm_(moduleTerm), parent_(parent) {}

WFMInterpreter::~WFMInterpreter() {
    // Only an interpreter that created an scr server has one to end; child scopes pass their SCR
    // terms up and hold none.
    if (scrServer_) scrServer_->result(ZSLVoid());
}

ZSLBasicInterpreter* WFMInterpreter::newChild() {
    return new WFMInterpreter(uiServer_, moduleTerm_, this);
}

std::string WFMInterpreter::moduleName() const {
    return moduleTerm_.isNull() ? std::string() : moduleTerm_->name();
}

// Takes one level of quoting off, so that the component evaluates the term and does not treat it
// as data. A quoted term with a quoted argument goes out unquoted, with its argument still quoted.
ZSLValue WFMInterpreter::sendTo(Z2Component* component, const ZSLValue& value) {
    ZSLValue sent = value;
    if (value->isSymbol() && static_cast<ZSLSymbolRep*>(value.rep())->isQuoted()) {
        sent = ZSLSymbol(static_cast<ZSLSymbolRep*>(value.rep())->symbol(), false);
    } else if (value->isTerm() && static_cast<ZSLTermRep*>(value.rep())->isQuoted()) {
        ZSLTermRep* t = static_cast<ZSLTermRep*>(value.rep());
        ZSLTerm plain(t->name(), false);
        plain->reserve(t->size());
        for (int i = 0; i < t->size(); ++i)
            plain->add(t->at(i));
        sent = plain;
    }
    return component->evaluate(sent);
}

ZSLValue WFMInterpreter::evaluateSCR(const ZSLValue& value) {
    // Created at the first SCR term and kept for the run. After a failure the pointer stays empty,
    // so the next SCR term tries again.
    if (!scrServer_) {
        logMessage(0, "wfm", 666, "Creating SCR");
        scrServer_.reset(createServer("scr"));
        if (!scrServer_) {
            logMessage(3, "wfm", 8, "Can't connect to repository. No component 'scr' available");
            return ZSLVoid();
        }
    }
    return sendTo(scrServer_.get(), value);
}

ZSLValue WFMInterpreter::callModule(const ZSLTerm& module) {
    // A module that calls itself, directly or through others, stops here at
    // the latest, before its client is even made.
    if (!zslStackHasRoom()) {
        ZSLTerm call("CallModule", false);
        call->add(module);
        zslStackUsedUp(call);
        return ZSLVoid();
    }
    // Stays in place until this call returns, so it covers the whole run of the called module.
    ZSLRecursionFrame frame(module->symbolRep()->internedName());
    std::string caller = moduleName();
    std::string called = module->name();
    std::unique_ptr<Z2Component> client(createClient(called.c_str()));
    if (!client) {
        logMessage(3, "wfm", 2, "%s: Can't find module %s", caller.c_str(), called.c_str());
        return ZSLVoid();
    }
    logMessage(1, "wfm", 9, "%s: Calling module %s", caller.c_str(), called.c_str());
    logMessage(0, "wfm", 665, "arguments: %s", zslLogText(module).c_str());
    ZSLTerm set("SetModulename", false);
    set->add(ZSLString(called));
    // The UI has to know the new module before its client runs, because a translating server picks
    // the message catalogue by this name.
    if (uiServer_) uiServer_->evaluate(set);
    client->setArguments(module);
    ZSLValue result = client->doActualWork(uiServer_);
    // The client is destroyed while the UI still has the called module's name set; only then is
    // the caller's name restored.
    client.reset();
    ZSLTerm back("SetModulename", false);
    back->add(ZSLString(caller));
    if (uiServer_) uiServer_->evaluate(back);
    logMessage(0, "wfm", 666, "%s: Returning from module %s", caller.c_str(), called.c_str());
    return result.isNull() ? ZSLValue(ZSLVoid()) : result;
}

ZSLValue WFMInterpreter::args(int64_t n) {
    if (n < 0) {
        logMessage(3, "wfm", 5,
                   "%s: Invalid negative index %lld to Args(). Only values >= 0 are allowed",
                   moduleName().c_str(), static_cast<long long>(n));
        return ZSLVoid();
    }
    // With a module term of 2 arguments, Args(0) and Args(1) are valid and Args(2) is logged and
    // gives void. Without a module term the count is 0 and every index is refused. The comparison
    // is made in 64 bits, so the later cast to int cannot cut off a large index.
    int count = moduleTerm_.isNull() ? 0 : moduleTerm_->size();
    if (n >= count) {
        logMessage(3, "wfm", 3, "%s: Invalid index %lld to Args(). Only %ld arguments available",
                   moduleName().c_str(), static_cast<long long>(n), static_cast<long>(count));
        return ZSLVoid();
    }
    return moduleTerm_->at(static_cast<int>(n));
}

ZSLValue WFMInterpreter::evaluateComponentTerm(const ZSLTerm& term) {
    // Every scope is a child interpreter, so a deep recursion makes a chain
    // as long as itself: the outermost one answers, reached by a walk that
    // takes no stack (a term refused at the stack's end comes here too).
    if (parent_) {
        WFMInterpreter* outermost = parent_;
        while (outermost->parent_)
            outermost = outermost->parent_;
        return outermost->evaluateComponentTerm(term);
    }
    const ZSLTermRep* t = term.rep();
    const std::string& name = t->name();
    int n = t->size();
    if (name == "UI" && n == 1) {
        if (!uiServer_) return ZSLVoid();
        return sendTo(uiServer_, t->at(0));
    }
    if (name == "SCR" && n == 1) return evaluateSCR(t->at(0));
    if (name == "CallModule" && n == 1 && t->at(0)->isTerm())
        return callModule(ZSLTerm(static_cast<ZSLTermRep*>(t->at(0).rep())));
    // Accepted with any number of arguments and without effect.
    if (name == "On") return ZSLVoid();
    if (name == "Args") {
        if (n == 0) return moduleTerm_.isNull() ? ZSLValue(ZSLVoid()) : ZSLValue(moduleTerm_);
        if (n == 1 && t->at(0)->isInteger())
            return args(static_cast<ZSLIntegerRep*>(t->at(0).rep())->value());
        return ZSLValue(ZSLNull());
    }
    // Terms with a known name but an unsuitable argument, such as CallModule with a non-term, also
    // end up here; Args is the exception and returns null above.
    return evaluateFileTerm(name, t);
}

void Z2WFMComponent::setArguments(const ZSLValue& arguments) {
    if (!arguments.isNull() && arguments->isTerm()) {
        ZSLTermRep* t = static_cast<ZSLTermRep*>(arguments.rep());
        // Expects the script at index 0 and the module term at index 1, as Z2ScriptComponent
        // builds them; the outer term's name is not checked.
        if (t->size() == 2 && t->at(1)->isTerm()) {
            arguments_ = ZSLTerm(t);
            return;
        }
    }
    logMessage(3, "wfm", 7, "Incorrect arguments %s", zslLogText(arguments).c_str());
    // Clearing the old arguments makes doActualWork refuse to run, so it cannot repeat an earlier
    // script.
    arguments_ = ZSLTerm(ZSLNull());
}

ZSLValue Z2WFMComponent::doActualWork(Z2Component* server) {
    if (arguments_.isNull()) {
        logMessage(3, "wfm", 6, "Missing arguments");
        return ZSLVoid();
    }
    ZSLTerm module(static_cast<ZSLTermRep*>(arguments_->at(1).rep()));
    ZSLValue result{ZSLNull()};
    try {
        // Lives inside the try block so that its destructor, which ends the scr server, has run
        // before a handler starts or the result is returned.
        WFMInterpreter interpreter(server, module, nullptr);
        result = interpreter.evaluate(arguments_->at(0));
    } catch (const Z2OutOfMemory&) {
        // A called module that ran out of memory has already made its log entry, so the exception
        // passes through the calling runs without another one.
        throw;
    } catch (const std::bad_alloc&) {
        // The script's values are gone with the interpreter, so the entry
        // can be made; the run cannot go on sensibly.
        logMessage(3, "wfm", 10, "%s: Out of memory, the script was stopped",
                   module->name().c_str());
        throw Z2OutOfMemory();
    }
    return result.isNull() ? ZSLValue(ZSLVoid()) : result;
}

namespace {
class Z2CCWFM : public Z2ComponentCreator {
  public:
    Z2CCWFM() : Z2ComponentCreator(0) {}
    Z2Component* create(const char* name) override {
        return std::string(name) == "wfm" ? new Z2WFMComponent() : nullptr;
    }
    bool isServerCreator() override { return false; }
};
Z2CCWFM wfmCreator;
} // namespace
