// Scopes, variables, declaration statements and evaluation by kind.
#include "ZSLInterpreter.h"

#include <atomic>

#include "ZSLLog.h"
#include "ZSLStackGuard.h"

// Counts the changes to this thread's variable tables that can move or remove a slot.
// searchVariable stores the count beside the pointer it caches in a symbol, and that pointer may
// be used only while the count and the scope's serial still match. Code that adds or removes slots
// must therefore advance it.
constinit thread_local uint64_t zslVariableEpoch __attribute__((tls_model("initial-exec"))) = 0;

namespace {
// Serials are unique across threads: each thread takes a range at a time.
std::atomic<uint64_t> nextSerialRange{1};
// With ranges of 1048576, the first thread to ask gets 1 to 1048576 and the next starts at
// 1048577. Serial 0 is not handed out at the start.
constexpr uint64_t serialRange = 1 << 20;
thread_local uint64_t nextSerial __attribute__((tls_model("initial-exec"))) = 0;
thread_local uint64_t serialsEnd __attribute__((tls_model("initial-exec"))) = 0;

// Both thread counters start at 0 and so are equal, which makes a thread's first call fetch a
// range. Relaxed order is enough, because only the uniqueness of the number matters. A new scope
// at the address of a dead one still gets another serial, so old cache entries do not match it.
uint64_t newSerial() {
    if (nextSerial == serialsEnd) {
        nextSerial = nextSerialRange.fetch_add(serialRange, std::memory_order_relaxed);
        serialsEnd = nextSerial + serialRange;
    }
    return nextSerial++;
}
} // namespace

ZSLBasicInterpreter::ZSLBasicInterpreter(ZSLBasicInterpreter* parent)
    : parent_(parent), root_(parent ? parent->root_ : this), serial_(newSerial()) {}

// Searches from this scope outwards, and within a scope from the newest slot back, so inner
// variables hide outer ones. A name that is not found is not cached.
ZSLVariable* ZSLBasicInterpreter::searchVariable(const ZSLSymbolRep* symbol) const {
    int name = symbol->internedName();
    for (const ZSLBasicInterpreter* scope = this; scope; scope = scope->parent_) {
        const auto& table = scope->variables_;
        for (size_t i = table.size(); i > 0; --i) {
            if (table[i - 1].name != name) continue;
            ZSLVariable* found = const_cast<ZSLVariable*>(&table[i - 1].variable);
            // The entry is filed under the scope that asked, not the one that held the variable,
            // because another scope may see a different variable under the same name.
            symbol->variableCache = {serial_, zslVariableEpoch, found};
            return found;
        }
    }
    return nullptr;
}

ZSLBasicInterpreter::~ZSLBasicInterpreter() = default;

ZSLValue ZSLBasicInterpreter::evaluateLocale(const ZSLLocale& locale) {
    return locale;
}
ZSLValue ZSLBasicInterpreter::evaluateComponentTerm(const ZSLTerm&) {
    return ZSLValue(ZSLNull());
}
ZSLValue ZSLBasicInterpreter::evaluateBuiltin(const ZSLTerm&) {
    return ZSLValue(ZSLNull());
}

// Does not look for an existing slot of that name, so callers must have ruled one out or removed
// it. The push may move the whole table, which makes cached pointers stale and calls for the new
// epoch.
void ZSLBasicInterpreter::enterVariable(int name, ZSLVariable variable) {
    variables_.push_back(Slot{name, std::move(variable)});
    ++zslVariableEpoch;
}

bool ZSLBasicInterpreter::isLocalVariable(const std::string& name) const {
    return findLocal(zslInternName(name)) != nullptr;
}

bool ZSLBasicInterpreter::isVariable(const std::string& name) const {
    return findVariable(zslInternName(name)) != nullptr;
}

// An unknown name gives void, as does a variable that holds void. Use isVariable to tell them
// apart.
ZSLValue ZSLBasicInterpreter::variableValue(const std::string& name) const {
    if (ZSLVariable* v = findVariable(zslInternName(name))) return v->value;
    return ZSLVoid();
}

void ZSLBasicInterpreter::undeclareVariable(const std::string& name) {
    removeVariable(zslInternName(name));
}

// Looks in this scope alone and does nothing if the name is absent. Erasing shifts the later slots
// down, hence the new epoch.
void ZSLBasicInterpreter::removeVariable(int name) {
    for (auto it = variables_.begin(); it != variables_.end(); ++it) {
        if (it->name == name) {
            variables_.erase(it);
            ++zslVariableEpoch;
            return;
        }
    }
}

// An existing local is overwritten where it stands. No slot moves, so the epoch stays and cached
// pointers remain good. The value is stored without asking the declaration whether it allows it.
void ZSLBasicInterpreter::declareVariable(const ZSLDeclaration& declaration, const ZSLSymbol& name,
                                          const ZSLValue& value) {
    int n = name->internedName();
    if (ZSLVariable* v = findLocal(n)) {
        *v = ZSLVariable{declaration, value, ZSLStatement(ZSLNull())};
        return;
    }
    enterVariable(n, ZSLVariable{declaration, value, ZSLStatement(ZSLNull())});
}

// The term's arguments are the declaration, the name and the initial value, in that order.
ZSLValue ZSLBasicInterpreter::evaluateDeclare(const ZSLTerm& term, const ZSLStatement& statement) {
    const ZSLTermRep* t = term.rep();
    if (t->size() < 3) return ZSLVoid();
    std::string name = t->at(1)->isSymbol() ? static_cast<ZSLSymbolRep*>(t->at(1).rep())->symbol()
                                            : t->at(1)->toString();
    int id = t->at(1)->isSymbol() ? static_cast<ZSLSymbolRep*>(t->at(1).rep())->internedName()
                                  : zslInternName(name);
    if (ZSLVariable* existing = findLocal(id)) {
        // The same statement may declare its variable again. This happens in a loop body, where
        // one scope serves all passes, so the second pass meets the variable of the first.
        if (!(existing->declaredBy == statement)) {
            ZSL_LOG(3, 12, "Redeclaration of variable %s not allowed here", name.c_str());
            return ZSLVoid();
        }
    }
    ZSLValue declaration = evaluate(t->at(0));
    if (!declaration->isDeclaration()) {
        ZSL_LOG(3, 13, "Invalid variable declaration: %s is no declaration",
                zslLogText(t->at(0)).c_str());
        return ZSLVoid();
    }
    // The old variable goes only once the new declaration has proved valid, but before the initial
    // value is evaluated. The initial value thus sees an outer variable of the same name, not the
    // one left from an earlier pass.
    removeVariable(id);
    ZSLValue value = evaluate(t->at(2));
    ZSLDeclaration decl(static_cast<ZSLDeclarationRep*>(declaration.rep()));
    if (decl->allowsValue(value)) {
        enterVariable(id, ZSLVariable{decl, value, statement});
    } else {
        ZSL_LOG(3, 14, "Invalid initial value %s for variable %s, which has been declared as %s",
                zslLogText(value).c_str(), name.c_str(), zslLogText(decl).c_str());
        // The variable is entered even with a refused value, under a declaration for any value, so
        // that later uses still find it.
        enterVariable(id, ZSLVariable{ZSLDeclAny(), value, statement});
    }
    return ZSLVoid();
}

ZSLValue ZSLBasicInterpreter::undeclaredVariable(const ZSLSymbolRep* symbol) {
    ZSL_LOG(3, 9, "Undeclared variable %s", symbol->symbolCString());
    return ZSLVoid();
}

// Builds a new struct with evaluated fields and leaves the given one as it was. A single field
// that is no declaration makes the whole result void.
ZSLValue ZSLBasicInterpreter::evaluateDeclarationValue(const ZSLValue& value) {
    ZSLDeclarationRep* d = static_cast<ZSLDeclarationRep*>(value.rep());
    if (!d->isDeclStruct()) return value;
    ZSLDeclStructRep* given = static_cast<ZSLDeclStructRep*>(d);
    ZSLDeclStruct result =
        d->isDeclTerm() ? ZSLDeclStruct(ZSLDeclTerm(static_cast<ZSLDeclTermRep*>(d)->symbol()))
                        : ZSLDeclStruct();
    for (int i = 0; i < given->size(); ++i) {
        ZSLValue field = evaluate(given->fieldDeclaration(i));
        if (!field->isDeclaration()) {
            ZSL_LOG(3, 8, "Invalid term declaration: %s is not a declaration",
                    zslLogText(field).c_str());
            return ZSLVoid();
        }
        result->add(ZSLSymbol(given->fieldName(i), false), field);
    }
    return result;
}

ZSLValue ZSLBasicInterpreter::evaluateComposite(const ZSLValue& value) {
    // Nested lists, maps and blocks come back here through evaluate, so the depth is checked
    // before going further down.
    if (!zslStackHasRoom()) {
        zslStackUsedUp(value);
        return ZSLVoid();
    }
    switch (value->kind()) {
    case ZT_DECLARATION:
        return evaluateDeclarationValue(value);
    case ZT_LOCALE:
        return evaluateLocale(static_cast<const ZSLLocale&>(value));
    case ZT_LIST: {
        const ZSLListRep* l = static_cast<ZSLListRep*>(value.rep());
        ZSLList result;
        result->reserve(l->size());
        for (int i = 0; i < l->size(); ++i)
            result->add(evaluate(l->at(i)));
        return result;
    }
    case ZT_MAP: {
        const ZSLMapRep* m = static_cast<ZSLMapRep*>(value.rep());
        ZSLMap result;
        for (int i = 0; i < m->size(); ++i) {
            // The value is evaluated before its key, an order that shows when both have side
            // effects.
            ZSLValue v = evaluate(m->valueAt(i));
            ZSLValue k = evaluate(m->keyAt(i));
            result->add(k, v);
        }
        return result;
    }
    case ZT_BLOCK:
        return evaluateBlock(static_cast<const ZSLBlock&>(value));
    default:
        return value;
    }
}

ZSLValue ZSLBasicInterpreter::evaluateBlock(const ZSLBlock& block) {
    bool breakFlag = false, continueFlag = false, returnFlag = false;
    ZSLValue result = block->execute(this, breakFlag, continueFlag, returnFlag);
    // A flag still set here means that no loop took the break or continue. A return needs no
    // check, since its value is already the result.
    if (breakFlag)
        ZSL_LOG(3, 25, "break only allowed in loop blocks");
    else if (continueFlag)
        ZSL_LOG(3, 26, "continue only allowed in loop blocks");
    return result;
}
