// SCRAgent's defaults and the SCR interpreter.
#include "SCRAgent.h"

#include "Z2Log.h"

ZSLValue SCRAgent::Execute(const ZSLPath& path) {
    logMessage(0, "scr", 666, "Execute(%s)", path.toString().c_str());
    return ZSLValue(ZSLNull());
}

ZSLValue SCRAgent::otherCommand(const ZSLTerm&) {
    return ZSLValue(ZSLNull());
}

SCRInterpreter::SCRInterpreter(SCRAgent* agent, ZSLBasicInterpreter* parent)
    : ZSLInterpreter(parent), agent_(agent) {}

ZSLBasicInterpreter* SCRInterpreter::newChild() {
    return new SCRInterpreter(agent_, this);
}

ZSLValue SCRInterpreter::evaluateComponentTerm(const ZSLTerm& term) {
    const ZSLTermRep* t = term.rep();
    const std::string& name = t->name();
    int n = t->size();
    bool pathFirst = n >= 1 && t->at(0)->isPath();
    auto path = [&]() { return ZSLPath(static_cast<ZSLPathRep*>(t->at(0).rep())); };
    if (name == "Read" && n == 1 && pathFirst) return agent_->Read(path());
    if (name == "Write" && n == 2 && pathFirst) return agent_->Write(path(), t->at(1));
    if (name == "Dir" && n == 1 && pathFirst) return agent_->Dir(path());
    if (name == "Execute" && n == 1 && pathFirst) {
        logMessage(0, "scr", 666, "Execute(%s)", t->at(0).toString().c_str());
        return agent_->Execute(path());
    }
    return agent_->otherCommand(term);
}
