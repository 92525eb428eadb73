// Iterating builtins: foreach, filter, maplist and sort.  Each binding runs
// its expression in a fresh child scope of the interpreter.
#include <memory>

#include "ZSLBuiltins.h"
#include "ZSLDispatch.h"
#include "ZSLLog.h"

namespace {
// iteratingBuiltin() picks the builtin by dispatch code, and each builtin first checks the count
// and kinds of the term's arguments, answering notHandled() when they do not fit. That check is
// what makes the casts in symbolArg() and listOf() valid. The loops then hand one element, map
// entry or pair of neighbours at a time to bind1() or bind2() and use the value that comes back:
// as the result, as a new element, or as a yes or no.
ZSLValue notHandled() {
    return ZSLValue(ZSLNull());
}

const ZSLSymbol& symbolArg(const ZSLValue& v) {
    return static_cast<const ZSLSymbol&>(v);
}
const ZSLListRep* listOf(const ZSLValue& v) {
    return static_cast<ZSLListRep*>(v.rep());
}

ZSLValue bind1(ZSLBasicInterpreter* interpreter, const ZSLValue& name, const ZSLValue& value,
               const ZSLValue& expression) {
    // The child is owned here and deleted on return, after the evaluation has given its value, so
    // a binding made for one element is gone before the next.
    std::unique_ptr<ZSLBasicInterpreter> scope(interpreter->newChild());
    scope->declareVariable(ZSLDeclAny(), symbolArg(name), value);
    return scope->evaluate(expression);
}

ZSLValue bind2(ZSLBasicInterpreter* interpreter, const ZSLValue& name1, const ZSLValue& value1,
               const ZSLValue& name2, const ZSLValue& value2, const ZSLValue& expression) {
    std::unique_ptr<ZSLBasicInterpreter> scope(interpreter->newChild());
    scope->declareVariable(ZSLDeclAny(), symbolArg(name1), value1);
    scope->declareVariable(ZSLDeclAny(), symbolArg(name2), value2);
    return scope->evaluate(expression);
}

// Gives the value of the last evaluation; an empty list or map gives void. Three arguments walk a
// list, four walk a map with one name for the key and one for the value.
ZSLValue foreach (const ZSLTermRep* t, ZSLBasicInterpreter * interpreter) {
    if (t->size() == 3 && t->at(0)->isSymbol() && t->at(1)->isList()) {
        ZSLValue result = ZSLVoid();
        const ZSLListRep* l = listOf(t->at(1));
        for (int i = 0; i < l->size(); ++i)
            result = bind1(interpreter, t->at(0), l->at(i), t->at(2));
        return result;
    }
    if (t->size() == 4 && t->at(0)->isSymbol() && t->at(1)->isSymbol() && t->at(2)->isMap()) {
        ZSLValue result = ZSLVoid();
        const ZSLMapRep* m = static_cast<ZSLMapRep*>(t->at(2).rep());
        for (int i = 0; i < m->size(); ++i)
            result = bind2(interpreter, t->at(0), m->keyAt(i), t->at(1), m->valueAt(i), t->at(3));
        return result;
    }
    return notHandled();
}

ZSLValue filterOrMap(bool filter, const ZSLTermRep* t, ZSLBasicInterpreter* interpreter) {
    if (t->size() != 3 || !t->at(0)->isSymbol() || !t->at(1)->isList()) return notHandled();
    const ZSLListRep* l = listOf(t->at(1));
    ZSLList result;
    for (int i = 0; i < l->size(); ++i) {
        ZSLValue v = bind1(interpreter, t->at(0), l->at(i), t->at(2));
        if (!filter) {
            // Mapping keeps whatever comes back, so the result has as many elements as the list.
            result->add(std::move(v));
            continue;
        }
        // An answer that is not a boolean drops its element, and the remaining elements are still
        // tested.
        if (!v->isBoolean()) {
            ZSL_LOG(2, 28, "Expression %s does not evaluate to a boolean, but to %s",
                    zslLogText(t->at(2)).c_str(), zslLogText(v).c_str());
            continue;
        }
        if (static_cast<ZSLBooleanRep*>(v.rep())->value()) result->add(l->at(i));
    }
    return result;
}

ZSLValue sort(const ZSLTermRep* t, ZSLBasicInterpreter* interpreter) {
    if (t->size() != 4 || !t->at(0)->isSymbol() || !t->at(1)->isSymbol() || !t->at(2)->isList())
        return notHandled();
    const ZSLValue& x = t->at(0);
    const ZSLValue& y = t->at(1);
    const ZSLValue& order = t->at(3);
    // bind2() declares both names in one scope, so equal names could not tell the two elements
    // apart; the list goes back unsorted.
    if (static_cast<ZSLSymbolRep*>(x.rep())->symbol() ==
        static_cast<ZSLSymbolRep*>(y.rep())->symbol()) {
        ZSL_LOG(3, 33, "sort() requires two different variable names. You use only %s",
                zslLogText(y).c_str());
        return t->at(2);
    }
    const ZSLListRep* l = listOf(t->at(2));
    if (l->size() < 2) return t->at(2);
    // Swaps are made in this copy, so the list in the term keeps its order.
    ZSLList sorted = l->shallowCopy();
    ZSLListRep* s = sorted.rep();
    // A consistent order is sorted after at most n passes, the last of which
    // swaps nothing.  An order that is false both ways for some pair (x < y
    // on equal elements) would swap for ever; it stops there.
    int n = s->size();
    for (int pass = 0;; ++pass) {
        if (pass == n) {
            ZSL_LOG(2, 35, "sort(): order %s is not consistent, sorting stopped after %d passes",
                    zslLogText(order).c_str(), n);
            break;
        }
        bool swapped = false;
        // Neighbours are swapped where the order says false. With x < y, [3, 1, 2] becomes [1, 3,
        // 2] and then [1, 2, 3] in pass 0; pass 1 swaps nothing and ends the loop.
        for (int h = 0; h + 1 < n; ++h) {
            ZSLValue v = bind2(interpreter, x, s->at(h), y, s->at(h + 1), order);
            if (!v->isBoolean()) {
                ZSL_LOG(3, 34, "sort(): order %s evaluates to %s, which is not a boolean",
                        zslLogText(order).c_str(), zslLogText(v).c_str());
                // This counts as no swap, so an order that never gives a boolean ends after one
                // pass.
                continue;
            }
            if (!static_cast<ZSLBooleanRep*>(v.rep())->value()) {
                s->swap(h, h + 1);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
    return sorted;
}
} // namespace

namespace zslbuiltin {
ZSLValue iteratingBuiltin(int code, const ZSLTermRep* t, ZSLBasicInterpreter* interpreter) {
    switch (code) {
    case DC_FOREACH:
        return foreach (t, interpreter);
    case DC_FILTER:
        return filterOrMap(true, t, interpreter);
    case DC_MAPLIST:
        return filterOrMap(false, t, interpreter);
    case DC_SORT:
        return sort(t, interpreter);
    default:
        return notHandled();
    }
}
} // namespace zslbuiltin
