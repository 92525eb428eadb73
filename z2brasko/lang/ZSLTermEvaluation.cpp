// Term evaluation: special forms, user definitions and the order in which
// the hooks are asked.
#include <cstdint>
#include <cstdio>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "ZSLBuiltins.h"
#include "ZSLDispatch.h"
#include "ZSLInterpreter.h"
#include "ZSLLog.h"
#include "ZSLStackGuard.h"

namespace {
// The same for all integer operators, comparisons included, as a value.
ZSLValue integerOperator(int code, int64_t x, int64_t y) {
    switch (code) {
    case DC_EQUAL:
        return ZSLBoolean(x == y);
    case DC_NEQ:
        return ZSLBoolean(x != y);
    case DC_ST:
        return ZSLBoolean(x < y);
    case DC_GT:
        return ZSLBoolean(x > y);
    case DC_SE:
        return ZSLBoolean(x <= y);
    case DC_GE:
        return ZSLBoolean(x >= y);
    default: {
        int64_t r;
        if (zslIntegerArithmetic(code, x, y, r)) return ZSLInteger(r);
        return ZSLValue(ZSLNull());
    }
    }
}

bool isShortcutCode(int code) {
    return code == DC_ASSIGN || code == DC_ADD || code == DC_LOOKUP ||
           (code >= DC_EQUAL && code <= DC_MOD && code != DC_NEGATE);
}

// Left operands deeper than this are taken from the bottom up.
constexpr int chainDepth = 32;
} // namespace

void ZSLBasicInterpreter::findHooks() const {
    // Asked for every scope: the virtual answer first, since comparing type
    // names may cost a string comparison.
    plainHooks_ = keepsFastPaths() || typeid(*this) == typeid(ZSLInterpreter) ? 1 : 0;
}

bool ZSLBasicInterpreter::childScopesHoldOnlyVariables() const {
    return typeid(*this) == typeid(ZSLInterpreter);
}

ZSLValue ZSLBasicInterpreter::evaluateTerm(const ZSLTerm& term) {
    const ZSLTermRep* t = term.rep();
    int code = zslDispatchCode(t);
    if (code == DC_DEEPQUOTE) return t->size() > 0 ? t->at(0) : ZSLValue(ZSLVoid());
    if (__builtin_expect(!zslStackHasRoom(), 0)) {
        zslStackUsedUp(term);
        return ZSLVoid();
    }
    if ((code == DC_LOGAND || code == DC_LOGOR) && t->size() == 2)
        return evaluateLogical(t->at(0), t->at(1), code == DC_LOGAND);
    // Assignments and integer operators are most of what loops evaluate.
    // Where no user definition and no overridden hook could see the
    // evaluated term, the result is the one the builtin gives, so the term
    // need not be built.
    if (isShortcutCode(code) && takesShortcut(t)) return evaluateArguments(t, code);
    // A call of a user definition needs the evaluated term only where no
    // definition takes it.
    if (!t->isQuoted() && t->size() <= maxCallArguments && hasDefinition(t->symbolRep()))
        return evaluateCall(t, code);
    return evaluateInGeneral(t, code);
}

// Kept out of evaluateTerm, whose shortcuts then run without the frame this
// needs.
__attribute__((noinline)) ZSLValue ZSLBasicInterpreter::evaluateInGeneral(const ZSLTermRep* t,
                                                                          int code) {
    ZSLTerm evaluated(new ZSLTermRep(t->symbolRep()));
    ZSLTermRep* e = evaluated.rep();
    e->reserve(t->size());
    for (int i = 0; i < t->size(); ++i)
        e->add(evaluate(t->at(i)));
    if (t->isQuoted()) return evaluated;
    return evaluateEvaluated(evaluated, code);
}

// This and assignInteger run for every condition and assignment of a loop
// pass; made part of their callers, they cost a good part less than the
// calls did.
__attribute__((always_inline)) inline bool
ZSLBasicInterpreter::integerArguments(const ZSLTermRep* t, int64_t& x, int64_t& y,
                                      ZSLVariable** first) const {
    // Variables and scalars evaluate to what they hold, with no effect, so
    // their integers can be read without copying the values.
    auto peek = [this](const ZSLValue& v, int64_t& n, ZSLVariable** found) {
        const ZSLValueRep* r = v.rep();
        if (r->kind() == ZT_SYMBOL) {
            const ZSLSymbolRep* s = static_cast<const ZSLSymbolRep*>(r);
            if (s->isQuoted()) return false;
            ZSLVariable* variable = findVariable(s);
            if (!variable) return false;
            if (found) *found = variable;
            r = variable->value.rep();
        }
        if (r->kind() != ZT_INTEGER) return false;
        n = static_cast<const ZSLIntegerRep*>(r)->value();
        return true;
    };
    return peek(t->at(0), x, first) && peek(t->at(1), y, nullptr);
}

__attribute__((always_inline)) inline bool
ZSLBasicInterpreter::assignInteger(const ZSLValue& target, const ZSLValue& value) {
    // `i = i + 1`: the operands are variables or scalars, so nothing has
    // happened yet when this gives up and the assignment is evaluated as
    // usual.
    if (!value->isTerm()) return false;
    const ZSLTermRep* t = static_cast<ZSLTermRep*>(value.rep());
    int code = zslDispatchCode(t);
    int64_t x, y, r;
    ZSLVariable* first = nullptr;
    if (code < DC_PLUS || code > DC_MOD || !takesShortcut(t) ||
        !integerArguments(t, x, y, &first) || !zslIntegerArithmetic(code, x, y, r))
        return false;
    // Where only the variable holds its integer, the new integer may take
    // the old one's place, as no one else can see the change.  In `i = i +
    // 1` the first operand has already found it.
    const ZSLSymbolRep* targetName = static_cast<ZSLSymbolRep*>(target.rep());
    const ZSLValueRep* left = t->at(0).rep();
    ZSLVariable* v = first && static_cast<const ZSLSymbolRep*>(left)->internedName() ==
                                  targetName->internedName()
                         ? first
                         : findVariable(targetName);
    if (v && v->value->isInteger() && v->value->referenceCount() == 1) {
        ZSLIntegerRep* held = static_cast<ZSLIntegerRep*>(v->value.rep());
        int64_t before = held->value();
        held->replaceValue(r);
        if (v->declaration->allowsAnyInteger() || v->declaration->allowsValue(v->value))
            return true;
        held->replaceValue(before);
    }
    storeInteger(target, v, r);
    return true;
}

bool ZSLBasicInterpreter::findPrepared(const ZSLPrepared& p) const {
    ZSLVariable* a = p.a.variable ? findVariable(p.a.variable) : nullptr;
    ZSLVariable* b = p.b.variable ? findVariable(p.b.variable) : nullptr;
    if ((p.a.variable && !a) || (p.b.variable && !b)) return false;
    ZSLVariable* target = nullptr;
    if (p.form == ZSLPrepared::IntegerAssign) {
        target = p.assignsFirst ? a : findVariable(p.target);
        if (!target) return false;
    }
    p.found = {serial_, zslVariableEpoch, a, b, target};
    return true;
}

void ZSLBasicInterpreter::storeNewInteger(const ZSLValue& target, ZSLVariable* v, int64_t r) {
    // The variable found is the one the assignment would find.
    ZSLValue result = ZSLInteger(r);
    if (v && (v->declaration->allowsAnyInteger() || v->declaration->allowsValue(result))) {
        v->value = std::move(result);
        return;
    }
    assignVariable(target, std::move(result));
}

const ZSLValue* ZSLBasicInterpreter::inertArgument(const ZSLValue& argument) const {
    ZSLValueType kind = argument->kind();
    if (kind < ZT_SYMBOL) return &argument;
    if (kind != ZT_SYMBOL) return nullptr;
    const ZSLSymbolRep* s = static_cast<const ZSLSymbolRep*>(argument.rep());
    if (s->isQuoted()) return &argument;
    ZSLVariable* variable = findVariable(s);
    return variable ? &variable->value : nullptr;
}

bool ZSLBasicInterpreter::assignInPlace(const ZSLValue& target, const ZSLValue& value) {
    // `x = add(x, ...)` and `x = union(x, ...)`: where the variable holds the
    // only reference to its list, term or map, no one can see the old value
    // again, so the new elements join it in place instead of a copy (of a
    // map's whole index, of a union's set of elements) per call.
    if (!value->isTerm()) return false;
    const ZSLTermRep* t = static_cast<ZSLTermRep*>(value.rep());
    int n = t->size();
    int code = zslDispatchCode(t);
    bool isUnion = code == DC_UNION;
    if ((isUnion ? n != 2 : code != DC_ADD || (n != 2 && n != 3)) || t->isQuoted() ||
        !hooksArePlain() || hasDefinition(t->symbolRep()))
        return false;
    const ZSLValue& first = t->at(0);
    int name = static_cast<ZSLSymbolRep*>(target.rep())->internedName();
    if (!first->isSymbol() || static_cast<ZSLSymbolRep*>(first.rep())->isQuoted() ||
        static_cast<ZSLSymbolRep*>(first.rep())->internedName() != name)
        return false;
    const ZSLSymbolRep* variable = static_cast<ZSLSymbolRep*>(first.rep());
    ZSLVariable* v = findVariable(variable);
    if (!v) return false;
    ZSLValueType kind = v->value->kind();
    bool fits =
        isUnion ? kind == ZT_LIST : (n == 3 ? kind == ZT_MAP : kind == ZT_LIST || kind == ZT_TERM);
    if (!fits) return false;
    // The declaration must accept the grown value as it accepted the old
    // one: only a declaration that looks at the kind alone is sure to.
    const ZSLDeclarationRep* d = v->declaration.rep();
    if (!d->looksAtKindOnly()) return false;
    // Arguments that are constants or variables are read without effect:
    // the variable keeps the only reference to its value, which grows in
    // place unless it would then hold itself.
    if (!isUnion && v->value->referenceCount() == 1) {
        const ZSLValueRep* grown = v->value.rep();
        const ZSLValue* key = inertArgument(t->at(1));
        const ZSLValue* element = nullptr;
        if (key && key->rep() != grown &&
            (n == 2 || ((element = inertArgument(t->at(2))) && element->rep() != grown))) {
            if (n == 3)
                static_cast<ZSLMapRep*>(v->value.rep())->add(*key, *element);
            else
                static_cast<ZSLListRep*>(v->value.rep())->add(*key);
            return true;
        }
    }
    // Other arguments may change the variable, or take a second reference
    // to its value: hold the value as the builtin would have received it.
    ZSLValue held = v->value;
    ZSLValue key = evaluate(t->at(1));
    ZSLValue element = n == 3 ? evaluate(t->at(2)) : ZSLValue(ZSLNull());
    v = findVariable(variable);
    bool same = v && v->value == held && !hasDefinition(t->symbolRep());
    if (same && isUnion && key->isList()) {
        assignVariable(target, zslbuiltin::unionGrowing(held, key, 2));
        return true;
    }
    if (!same || isUnion || held->referenceCount() != 2) {
        ZSLTerm evaluated(new ZSLTermRep(t->symbolRep()));
        evaluated->add(std::move(held));
        evaluated->add(std::move(key));
        if (n == 3) evaluated->add(std::move(element));
        assignVariable(target, evaluateEvaluated(evaluated, code));
        return true;
    }
    if (n == 3)
        static_cast<ZSLMapRep*>(held.rep())->add(key, element);
    else
        static_cast<ZSLListRep*>(held.rep())->add(std::move(key));
    return true;
}

ZSLValue ZSLBasicInterpreter::assignArguments(const ZSLTermRep* t, bool& assigned) {
    const ZSLValue& target = t->at(0);
    bool plainTarget = target->isSymbol() && static_cast<ZSLSymbolRep*>(target.rep())->isQuoted();
    if (plainTarget && (assignInteger(target, t->at(1)) || assignInPlace(target, t->at(1)))) {
        assigned = true;
        return ZSLValue(ZSLNull());
    }
    ZSLValue a = plainTarget ? target : evaluate(target);
    ZSLValue b = evaluate(t->at(1));
    // Evaluating the value may have defined the name.
    if (!hasDefinition(t->symbolRep()) && a->isSymbol()) {
        assignVariable(a, std::move(b));
        assigned = true;
        return ZSLValue(ZSLNull());
    }
    ZSLTerm evaluated(new ZSLTermRep(t->symbolRep()));
    evaluated->add(std::move(a));
    evaluated->add(std::move(b));
    return evaluateEvaluated(evaluated, DC_ASSIGN);
}

ZSLValue ZSLBasicInterpreter::evaluateArguments(const ZSLTermRep* t, int code) {
    if (code == DC_ASSIGN) {
        bool assigned = false;
        ZSLValue result = assignArguments(t, assigned);
        return assigned ? ZSLValue(ZSLVoid()) : result;
    }
    int64_t x, y;
    if (code != DC_ADD && code != DC_LOOKUP && integerArguments(t, x, y)) {
        ZSLValue r = integerOperator(code, x, y);
        if (!r.isNull()) return r;
    }
    if (t->at(0)->isTerm()) {
        // A chain of left-associative operators is as deep as it is long.
        int depth = 0;
        for (const ZSLTermRep* l = t; depth < chainDepth; ++depth) {
            if (!l->at(0)->isTerm()) break;
            l = static_cast<ZSLTermRep*>(l->at(0).rep());
            int c = zslDispatchCode(l);
            if (c == DC_ASSIGN || !isShortcutCode(c) || !takesShortcut(l)) break;
        }
        if (depth == chainDepth) return evaluateChain(t);
    }
    ZSLValue a = evaluate(t->at(0));
    ZSLValue b = evaluate(t->at(1));
    return combineArguments(t, code, std::move(a), std::move(b));
}

// The builtin's result for two evaluated operands, or the term asked as
// usual where a definition or a hook may take it.
ZSLValue ZSLBasicInterpreter::combineArguments(const ZSLTermRep* t, int code, ZSLValue a,
                                               ZSLValue b) {
    // Evaluating the arguments may have defined the name.
    if (!hasDefinition(t->symbolRep())) {
        if (code == DC_ADD) {
            if (a->isList()) return static_cast<ZSLListRep*>(a.rep())->functionalAdd(b);
            if (a->isTerm()) return static_cast<ZSLTermRep*>(a.rep())->functionalAdd(b);
        } else if (code == DC_LOOKUP) {
            if (a->isMap()) {
                ZSLValue found = static_cast<ZSLMapRep*>(a.rep())->value(b);
                return found.isNull() ? ZSLValue(ZSLVoid()) : found;
            }
        } else if (a->isInteger() && b->isInteger()) {
            ZSLValue r = integerOperator(code, static_cast<ZSLIntegerRep*>(a.rep())->value(),
                                         static_cast<ZSLIntegerRep*>(b.rep())->value());
            if (!r.isNull()) return r;
        } else if (code == DC_PLUS && a->isString()) {
            // Keys and messages are made this way in loops.
            ZSLValue r = zslbuiltin::concatenation(a, b);
            if (!r.isNull()) return r;
        }
    }
    ZSLTerm evaluated(new ZSLTermRep(t->symbolRep()));
    evaluated->add(std::move(a));
    evaluated->add(std::move(b));
    return evaluateEvaluated(evaluated, code);
}

// The operator terms down the left side of a long chain, each of which the
// recursion would have taken as a shortcut, are evaluated from the
// innermost outward: in the recursion's order, without its depth.
ZSLValue ZSLBasicInterpreter::evaluateChain(const ZSLTermRep* top) {
    std::vector<const ZSLTermRep*> spine{top};
    for (;;) {
        const ZSLValue& left = spine.back()->at(0);
        if (!left->isTerm()) break;
        const ZSLTermRep* l = static_cast<ZSLTermRep*>(left.rep());
        int c = zslDispatchCode(l);
        if (c == DC_ASSIGN || !isShortcutCode(c) || !takesShortcut(l)) break;
        spine.push_back(l);
    }
    ZSLValue value = evaluate(spine.back()->at(0));
    for (size_t i = spine.size(); i > 0; --i) {
        const ZSLTermRep* s = spine[i - 1];
        ZSLValue b = evaluate(s->at(1));
        value = combineArguments(s, zslDispatchCode(s), std::move(value), std::move(b));
    }
    return value;
}

ZSLValue ZSLBasicInterpreter::evaluateStatementValue(const ZSLValue& value) {
    // An assignment as a statement: its void result need not be made.
    if (value->isTerm()) {
        const ZSLTermRep* t = static_cast<ZSLTermRep*>(value.rep());
        if (zslDispatchCode(t) == DC_ASSIGN && takesShortcut(t)) {
            bool assigned = false;
            return assignArguments(t, assigned);
        }
    }
    return evaluate(value);
}

int ZSLBasicInterpreter::evaluateCondition(const ZSLValue& condition, ZSLValue& result) {
    // A comparison of two integers gives its truth without a boolean value.
    if (condition->isTerm()) {
        const ZSLTermRep* t = static_cast<ZSLTermRep*>(condition.rep());
        int code = zslDispatchCode(t);
        if (code >= DC_EQUAL && code <= DC_GE && takesShortcut(t)) {
            int64_t x, y;
            if (integerArguments(t, x, y)) return zslCompareIntegers(code, x, y);
            ZSLValue a = evaluate(t->at(0));
            ZSLValue b = evaluate(t->at(1));
            if (!hasDefinition(t->symbolRep()) && a->isInteger() && b->isInteger())
                return zslCompareIntegers(code, static_cast<ZSLIntegerRep*>(a.rep())->value(),
                                          static_cast<ZSLIntegerRep*>(b.rep())->value());
            ZSLTerm evaluated(new ZSLTermRep(t->symbolRep()));
            evaluated->add(std::move(a));
            evaluated->add(std::move(b));
            result = evaluateEvaluated(evaluated, code);
        } else {
            result = evaluate(condition);
        }
    } else {
        result = evaluate(condition);
    }
    if (result->isBoolean()) return static_cast<ZSLBooleanRep*>(result.rep())->value() ? 1 : 0;
    return -1;
}

ZSLValue ZSLBasicInterpreter::evaluateCall(const ZSLTermRep* t, int code) {
    ZSLValue arguments[maxCallArguments] = {ZSLNull(), ZSLNull(), ZSLNull(), ZSLNull()};
    int n = t->size();
    for (int i = 0; i < n; ++i)
        arguments[i] = evaluate(t->at(i));
    // Evaluating the arguments may have defined the name.
    if (hasDefinition(t->symbolRep())) {
        ZSLValue result = root_->callWithArguments(t, arguments, n, this);
        if (!result.isNull()) return result;
    }
    return evaluateUndefined(evaluatedTerm(t, arguments, n), code);
}

ZSLTerm ZSLBasicInterpreter::evaluatedTerm(const ZSLTermRep* t, const ZSLValue* arguments, int n) {
    ZSLTerm evaluated(new ZSLTermRep(t->symbolRep()));
    evaluated->reserve(n);
    for (int i = 0; i < n; ++i)
        evaluated->add(arguments[i]);
    return evaluated;
}

ZSLValue ZSLBasicInterpreter::evaluateEvaluated(const ZSLTerm& evaluated, int code) {
    const ZSLTermRep* e = evaluated.rep();
    if (hasDefinition(e->symbolRep())) {
        ZSLValue result = callDefinition(evaluated, this);
        if (!result.isNull()) return result;
    }
    return evaluateUndefined(evaluated, code);
}

ZSLValue ZSLBasicInterpreter::evaluateUndefined(const ZSLTerm& evaluated, int code) {
    const ZSLTermRep* e = evaluated.rep();
    ZSLValue result{ZSLNull()};
    // Names of the language itself are never component terms of an
    // interpreter that keeps the fast paths.
    if (code == DC_NONE || !hooksArePlain()) {
        result = evaluateComponentTerm(evaluated);
        if (!result.isNull()) return result;
    }

    switch (code) {
    case DC_ASSIGN:
        result = evaluateAssign(evaluated);
        break;
    case DC_DEFINE:
        result = evaluateDefine(evaluated);
        break;
    case DC_DEBUG:
        result = evaluateDebug(evaluated);
        break;
    case DC_DUMP_DEFINITIONS:
        result = dumpDefinitions(evaluated);
        break;
    default:
        if (code == DC_LIST && e->size() == 1)
            result = evaluateListDeclaration(evaluated);
        else
            result = evaluateBuiltin(evaluated);
        break;
    }
    if (!result.isNull()) return result;
    ZSL_LOG(3, 10, "Cannot evaluate unknown term %s", zslLogText(evaluated).c_str());
    return ZSLVoid();
}

namespace {
// The left operand when it is itself an && or || of two operands.
const ZSLTermRep* logicalLeft(const ZSLValue& left) {
    if (!left->isTerm()) return nullptr;
    const ZSLTermRep* l = static_cast<ZSLTermRep*>(left.rep());
    int code = zslDispatchCode(l);
    return (code == DC_LOGAND || code == DC_LOGOR) && l->size() == 2 ? l : nullptr;
}
} // namespace

ZSLValue ZSLBasicInterpreter::evaluateLogical(const ZSLValue& left, const ZSLValue& right,
                                              bool isAnd) {
    // A chain such as a && b && c nests to the left; its operators are
    // taken from the innermost outward, without recursion.
    std::vector<std::pair<const ZSLValue*, bool>> outer{{&right, isAnd}};
    const ZSLValue* innermost = &left;
    while (const ZSLTermRep* l = logicalLeft(*innermost)) {
        outer.push_back({&l->at(1), zslDispatchCode(l) == DC_LOGAND});
        innermost = &l->at(0);
    }
    ZSLValue value = evaluate(*innermost);
    for (size_t i = outer.size(); i > 0; --i)
        value = logicalStep(value, *outer[i - 1].first, outer[i - 1].second);
    return value;
}

ZSLValue ZSLBasicInterpreter::logicalStep(const ZSLValue& l, const ZSLValue& right, bool isAnd) {
    const char* op = isAnd ? "&&" : "||";
    if (!l->isBoolean()) {
        ZSL_LOG(3, 29, "Logical operator %s not allowed with non boolean argument %s", op,
                zslLogText(l).c_str());
        return ZSLVoid();
    }
    bool lv = static_cast<ZSLBooleanRep*>(l.rep())->value();
    if (isAnd && !lv) return ZSLBoolean(false);
    if (!isAnd && lv) return ZSLBoolean(true);
    ZSLValue r = evaluate(right);
    if (r->isBoolean()) return r;
    ZSL_LOG(3, 29, "Logical operator %s not allowed with non boolean argument %s", op,
            zslLogText(r).c_str());
    return ZSLVoid();
}

ZSLValue ZSLBasicInterpreter::evaluateAssign(const ZSLTerm& term) {
    const ZSLTermRep* t = term.rep();
    if (t->size() < 2) return ZSLVoid();
    assignVariable(t->at(0), t->at(1));
    return ZSLVoid();
}

void ZSLBasicInterpreter::assignVariable(const ZSLValue& target, ZSLValue value) {
    // The name's text is only needed for messages.
    auto name = [&target] {
        return target->isSymbol() ? static_cast<ZSLSymbolRep*>(target.rep())->symbol()
                                  : zslLogText(target);
    };
    ZSLVariable* v = target->isSymbol() ? findVariable(static_cast<ZSLSymbolRep*>(target.rep()))
                                        : findVariable(zslInternName(name()));
    if (v) {
        if (v->declaration->allowsValue(value)) {
            v->value = std::move(value);
        } else {
            ZSL_LOG(3, 17,
                    "Assignment not possible: invalid value %s for variable %s, which has been "
                    "declared as %s",
                    zslLogText(value).c_str(), name().c_str(), zslLogText(v->declaration).c_str());
        }
        return;
    }
    ZSL_LOG(3, 16, "Assignment not possible: variable %s is not declared", name().c_str());
}

ZSLValue ZSLBasicInterpreter::evaluateDefine(const ZSLTerm& term) {
    if (root_ != this) return root_->evaluateDefine(term);
    const ZSLTermRep* t = term.rep();
    // Only the parser builds %define, always with a term declaration and a
    // body; anything else defines nothing.
    if (t->size() < 2 || !t->at(0)->isDeclaration() ||
        !static_cast<ZSLDeclarationRep*>(t->at(0).rep())->isDeclTerm())
        return ZSLVoid();
    ZSLDeclTerm declaration(static_cast<ZSLDeclTermRep*>(t->at(0).rep()));
    std::string name = declaration->symbol()->symbol();
    Definition entry{declaration, t->at(1), nullptr, false};
    if (!definitions_) definitions_ = std::make_unique<DefinitionTable>();
    DefinitionTable& table = *definitions_;
    size_t id = static_cast<size_t>(declaration->symbol()->internedName());
    if (table.definedNames.size() <= id) table.definedNames.resize(id + 1);
    table.definedNames[id] = 1;
    table.calledName = -1;
    ++table.generation;
    Definitions& entries = table.entries;
    auto first = entries.lower_bound(name);
    bool known = first != entries.end() && first->first == name;
    if (known && first == entries.begin())
        entries.emplace_hint(entries.upper_bound(name), name, std::move(entry));
    else
        entries.emplace_hint(first, name, std::move(entry));
    return ZSLVoid();
}

ZSLValue ZSLBasicInterpreter::callDefinition(const ZSLTerm& term, ZSLBasicInterpreter* caller) {
    const ZSLTermRep* t = term.rep();
    int n = t->size();
    return root_->callWithArguments(t, n > 0 ? &t->at(0) : nullptr, n, caller);
}

ZSLValue ZSLBasicInterpreter::callWithArguments(const ZSLTermRep* t, const ZSLValue* arguments,
                                                int n, ZSLBasicInterpreter* caller) {
    if (!definitions_) return ZSLValue(ZSLNull());
    DefinitionTable& table = *definitions_;
    int id = t->symbolRep()->internedName();
    if (table.calledName != id) {
        std::tie(table.calledFirst, table.calledEnd) = table.entries.equal_range(t->name());
        table.calledName = id;
    }
    for (auto it = table.calledFirst, end = table.calledEnd; it != end; ++it) {
        const Definition& d = it->second;
        if (!d.declaration->allowsCall(id, arguments, n)) continue;
        if (!zslStackHasRoom()) {
            zslStackUsedUp(evaluatedTerm(t, arguments, n));
            return ZSLVoid();
        }
        ZSLRecursionFrame frame(id);
        // The definition may be replaced while it runs; keep it alive.
        ZSLDeclTerm declaration = d.declaration;
        ZSLValue body = d.body;
        // A prepared body runs without the scope wherever the scope would
        // hold nothing but the parameters and no hook could see its terms.
        const ZSLCompiledBody* compiled = compiledBody(d, this);
        if (compiled && caller->hooksArePlain() && caller->scopesHoldOnlyVariables())
            return compiled->run(caller, arguments, n);
        std::unique_ptr<ZSLBasicInterpreter> scope(caller->newChild());
        scope->enterParameters(*declaration.rep(), arguments, n);
        return scope->evaluate(body);
    }
    return ZSLValue(ZSLNull());
}

void ZSLBasicInterpreter::enterParameters(const ZSLDeclTermRep& declaration,
                                          const ZSLValue* arguments, int n) {
    variables_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        variables_.emplace_back(declaration.fieldNameId(i), declaration.fieldDeclaration(i),
                                arguments[i]);
    ++zslVariableEpoch;
}

ZSLValue ZSLBasicInterpreter::evaluateListDeclaration(const ZSLTerm& term) {
    const ZSLValue& arg = term->at(0);
    if (arg->isDeclaration())
        return ZSLDeclList(ZSLDeclaration(static_cast<ZSLDeclarationRep*>(arg.rep())));
    std::string text = zslLogText(arg);
    ZSL_LOG(3, 11, "list(%s): %s is not a declaration", text.c_str(), text.c_str());
    return ZSLVoid();
}

ZSLValue ZSLBasicInterpreter::evaluateDebug(const ZSLTerm& term) {
    std::string text;
    for (int i = 0; i < term->size(); ++i) {
        term->at(i)->writeText(text);
        text += ' ';
    }
    logMessage(0, "debug", 0, "%s", text.c_str());
    return ZSLVoid();
}

ZSLValue ZSLBasicInterpreter::dumpDefinitions(const ZSLTerm& term) {
    if (term->size() != 0) return ZSLValue(ZSLNull());
    if (root_ != this) return root_->dumpDefinitions(term);
    if (!definitions_) return ZSLVoid();
    for (const auto& [name, d] : definitions_->entries)
        fprintf(stderr, "Macro: %s\nDef.: %s\n", d.declaration->toString().c_str(),
                d.body->toString().c_str());
    return ZSLVoid();
}
