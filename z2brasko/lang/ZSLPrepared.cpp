// Working out the shapes that the interpreter runs without the general
// evaluation (see ZSLPrepared.h).
#include "ZSLPrepared.h"

#include "ZSLDispatch.h"

namespace {
// Recognises three shapes of parsed term: a comparison of two integer operands, an assignment of a
// two-operand arithmetic result, and an assignment that adds to the variable it assigns.
// zslPrepare() tries either the condition or the assignment shapes, with plainTerm() and operand()
// turning down what does not fit. The record keeps pointers into the parsed value, so that value
// must outlive it.
const ZSLTermRep* plainTerm(const ZSLValue& value, int arguments) {
    if (!value->isTerm()) return nullptr;
    const ZSLTermRep* t = static_cast<ZSLTermRep*>(value.rep());
    return t->size() == arguments && !t->isQuoted() ? t : nullptr;
}

// An argument that evaluates without effect: an unquoted name, whose
// evaluation reads a variable, or a constant.  For the integer forms the
// constant must be an integer.
bool operand(const ZSLValue& argument, bool integer, ZSLPrepared::Operand& o) {
    ZSLValueType kind = argument->kind();
    if (kind == ZT_SYMBOL) {
        const ZSLSymbolRep* s = static_cast<ZSLSymbolRep*>(argument.rep());
        // A variable passes even for the integer forms, as the kind of its value is not checked
        // here.
        if (!s->isQuoted()) {
            o.variable = s;
            return true;
        }
        if (integer) return false;
        o.constant = &argument;
        return true;
    }
    if (integer) {
        if (kind != ZT_INTEGER) return false;
        o.integer = static_cast<ZSLIntegerRep*>(argument.rep())->value();
    } else if (kind > ZT_SYMBOL) {
        // The test depends on the order of ZSLValueType: kinds after ZT_SYMBOL are not taken as
        // constants.
        return false;
    }
    o.constant = &argument;
    return true;
}

bool isArithmetic(int code) {
    // This relies on the numeric order of the dispatch codes, with DC_NEGATE taken out of the
    // range.
    return code >= DC_PLUS && code <= DC_MOD && code != DC_NEGATE;
}
bool isComparison(int code) {
    return code >= DC_EQUAL && code <= DC_GE;
}

ZSLPrepared::Form prepareComparison(ZSLPrepared& p, const ZSLValue& value) {
    const ZSLTermRep* t = plainTerm(value, 2);
    if (!t) return ZSLPrepared::Other;
    int code = zslDispatchCode(t);
    if (!isComparison(code) || !operand(t->at(0), true, p.a) || !operand(t->at(1), true, p.b))
        return ZSLPrepared::Other;
    p.code = static_cast<signed char>(code);
    p.op = t->symbolRep();
    return ZSLPrepared::IntegerComparison;
}

ZSLPrepared::Form prepareAssignment(ZSLPrepared& p, const ZSLValue& value) {
    const ZSLTermRep* t = plainTerm(value, 2);
    if (!t || zslDispatchCode(t) != DC_ASSIGN || !t->at(0)->isSymbol()) return ZSLPrepared::Other;
    const ZSLSymbolRep* target = static_cast<ZSLSymbolRep*>(t->at(0).rep());
    if (!target->isQuoted()) return ZSLPrepared::Other;
    const ZSLValue& assigned = t->at(1);
    if (!assigned->isTerm()) return ZSLPrepared::Other;
    const ZSLTermRep* e = static_cast<ZSLTermRep*>(assigned.rep());
    if (e->isQuoted()) return ZSLPrepared::Other;
    int code = zslDispatchCode(e);
    // These fields are filled before the operands are checked, so a record of form Other can hold
    // leftovers; the form decides whether they count.
    p.assign = t->symbolRep();
    p.op = e->symbolRep();
    p.target = target;
    p.targetValue = &t->at(0);
    p.code = static_cast<signed char>(code);
    if (isArithmetic(code) && e->size() == 2) {
        if (!operand(e->at(0), true, p.a) || !operand(e->at(1), true, p.b))
            return ZSLPrepared::Other;
        // True for x = x + 1, false for x = 1 + x, where a holds a constant and the null test
        // guards the name lookup.
        p.assignsFirst = p.a.variable && p.a.variable->internedName() == target->internedName();
        return ZSLPrepared::IntegerAssign;
        return ZSLPrepared::Other;
    }
    int n = e->size();
    ZSLPrepared::Operand grown;
    // The first argument must be the assigned variable itself. For target v and arguments (v, k,
    // 5), a takes k, b takes 5 and arguments becomes 3; with two arguments b is not filled.
    if (code != DC_ADD || (n != 2 && n != 3) || !operand(e->at(0), false, grown) ||
        !grown.variable || grown.variable->internedName() != target->internedName() ||
        !operand(e->at(1), false, p.a) || (n == 3 && !operand(e->at(2), false, p.b)))
        return ZSLPrepared::Other;
    p.grown = grown.variable;
    p.arguments = static_cast<signed char>(n);
    return ZSLPrepared::GrowInPlace;
}
} // namespace

// A value that fits no shape still gets a form, Other, which is distinct from NotYet.
void zslPrepare(ZSLPrepared& prepared, const ZSLValue& value, bool asCondition) {
    ZSLPrepared p;
    ZSLPrepared::Form form =
        asCondition ? prepareComparison(p, value) : prepareAssignment(p, value);
    // Two threads that run one parsed value work out the same shape; the
    // form, which tells that the rest is there, is written last.
    p.form = ZSLPrepared::NotYet;
    prepared = p;
    __atomic_store_n(&prepared.form, form, __ATOMIC_RELEASE);
}
