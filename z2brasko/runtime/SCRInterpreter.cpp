// SCRAgent's defaults and the SCR interpreter.
#include "SCRAgent.h"

#include "Z2Log.h"
#include "ZSLLog.h"

namespace {

// The term with every string in its arguments written "***".
ZSLValue masked(const ZSLValue& value) {
    // A null value has no rep to ask for its type, so it is returned before the type tests.
    if (value.isNull()) return value;
    if (value->isString()) return ZSLString("***");
    if (value->isMap()) {
        const auto* map = static_cast<const ZSLMapRep*>(value.rep());
        ZSLMap copy;
        for (int n = 0; n < map->size(); ++n)
            copy->add(map->keyAt(n), masked(map->valueAt(n)));
        return copy;
    }
    // Values of other types, paths among them, stay readable: Foo(.a.b, "x") is logged as
    // Foo(.a.b, "***").
    if (!value->isList() && !value->isTerm()) return value;
    const auto* list = static_cast<const ZSLListRep*>(value.rep());
    // A term keeps its symbol, so the log still tells which term was unknown.
    ZSLList copy =
        value->isTerm() ? ZSLTerm(static_cast<const ZSLTermRep*>(list)->symbol()) : ZSLList();
    for (int n = 0; n < list->size(); ++n)
        copy->add(masked(list->at(n)));
    return copy;
}

// Whether the value names a path whose values the agent keeps secret,
// anywhere inside it: a path in a list is as telling as one alone.
bool namesSecretPath(SCRAgent* agent, const ZSLValue& value, int depth = 0) {
    if (value.isNull() || depth > 64) return false;
    if (value->isPath()) return agent->keepsSecrets(ZSLPath(static_cast<ZSLPathRep*>(value.rep())));
    if (value->isMap()) {
        const auto* map = static_cast<const ZSLMapRep*>(value.rep());
        for (int n = 0; n < map->size(); ++n)
            if (namesSecretPath(agent, map->keyAt(n), depth + 1) ||
                namesSecretPath(agent, map->valueAt(n), depth + 1))
                return true;
        return false;
    }
    // A term is searched like a list of its arguments, which lets the interpreter pass the whole
    // unknown term in.
    if (!value->isList() && !value->isTerm()) return false;
    const auto* list = static_cast<const ZSLListRep*>(value.rep());
    for (int n = 0; n < list->size(); ++n)
        if (namesSecretPath(agent, list->at(n), depth + 1)) return true;
    return false;
}

} // namespace

ZSLValue SCRAgent::Execute(const ZSLPath& path) {
    logMessage(0, "scr", 666, "Execute(%s)", path.toString().c_str());
    return ZSLValue(ZSLNull());
}

// Null means that the agent did not take the term; an override that did must return something
// else, if only ZSLVoid.
ZSLValue SCRAgent::otherCommand(const ZSLTerm&) {
    return ZSLValue(ZSLNull());
}

// With this default namesSecretPath finds nothing, and an unknown term goes back to the language
// unmasked.
bool SCRAgent::keepsSecrets(const ZSLPath&) {
    return false;
}

SCRInterpreter::SCRInterpreter(SCRAgent* agent, ZSLBasicInterpreter* parent)
    : ZSLInterpreter(parent), agent_(agent) {}

// The child scope gets the same agent pointer, which no scope deletes.
ZSLBasicInterpreter* SCRInterpreter::newChild() {
    return new SCRInterpreter(agent_, this);
}

// A term goes to an agent method only if name, argument count and leading path all fit; Write(.a)
// has one argument instead of two and so ends in otherCommand.
ZSLValue SCRInterpreter::evaluateComponentTerm(const ZSLTerm& term) {
    const ZSLTermRep* t = term.rep();
    const std::string& name = t->name();
    int n = t->size();
    bool pathFirst = n >= 1 && t->at(0)->isPath();
    // The cast holds only for a path, so this is called only once pathFirst has been tested.
    auto path = [&]() { return ZSLPath(static_cast<ZSLPathRep*>(t->at(0).rep())); };
    if (name == "Read" && n == 1 && pathFirst) return agent_->Read(path());
    if (name == "Write" && n == 2 && pathFirst) return agent_->Write(path(), t->at(1));
    if (name == "Dir" && n == 1 && pathFirst) return agent_->Dir(path());
    if (name == "Execute" && n == 1 && pathFirst) {
        logMessage(0, "scr", 666, "Execute(%s)", t->at(0).toString().c_str());
        return agent_->Execute(path());
    }
    ZSLValue answer = agent_->otherCommand(term);
    if (!answer.isNull()) return answer;
    // The language would log the unknown term whole, a password hash with it.
    if (!namesSecretPath(agent_, term)) return answer;
    // The void returned after this is not null, so the term counts as answered and the language
    // does not log it again.
    ZSL_LOG(3, 10, "Cannot evaluate unknown term %s", zslLogText(masked(term)).c_str());
    return ZSLVoid();
}
