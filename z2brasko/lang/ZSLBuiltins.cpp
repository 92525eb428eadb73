// The builtin dispatcher of ZSLInterpreter and the operator builtins.
#include "ZSLBuiltins.h"

#include <cstdint>

#include "ZSLDispatch.h"
#include "ZSLLog.h"

namespace {
// A null handle tells the caller that no builtin took the call. It differs from ZSLVoid(), which
// is a result in its own right: a division by zero gives void and so counts as handled.
ZSLValue notHandled() {
    return ZSLValue(ZSLNull());
}

// The cast is unchecked, so the caller must have established that the kind is integer; the same
// holds for floatOf and floats.
int64_t intOf(const ZSLValue& v) {
    return static_cast<ZSLIntegerRep*>(v.rep())->value();
}
double floatOf(const ZSLValue& v) {
    return static_cast<ZSLFloatRep*>(v.rep())->value();
}

// Both arguments must already be known to be integers, as binaryArithmetic makes sure before
// calling.
ZSLValue integerArithmetic(int code, const ZSLTermRep* term) {
    // Two's complement with wrap-around, as the hardware does it.
    uint64_t a = static_cast<uint64_t>(intOf(term->at(0)));
    uint64_t b = static_cast<uint64_t>(intOf(term->at(1)));
    // Sums, differences and products use the unsigned copies, where overflow is defined; division
    // needs the signed ones, since its result depends on the sign.
    int64_t sa = static_cast<int64_t>(a), sb = static_cast<int64_t>(b);
    switch (code) {
    case DC_PLUS:
        return ZSLInteger(static_cast<int64_t>(a + b));
    case DC_MINUS:
        return ZSLInteger(static_cast<int64_t>(a - b));
    case DC_MULT:
        return ZSLInteger(static_cast<int64_t>(a * b));
    case DC_DIV:
    case DC_MOD:
        // This must come before any / or %, which are undefined for a zero divisor.
        if (sb == 0) {
            ZSL_LOG(3, 39, "Division by zero in %s", zslLogText(term).c_str());
            return ZSLVoid();
        }
        // That one quotient does not fit in 64 signed bits, so the negation is done unsigned; the
        // remainder by -1 is 0 for every dividend.
        if (sb == -1) // the most negative integer divided by -1 stays itself
            return code == DC_DIV ? ZSLInteger(static_cast<int64_t>(0 - a))
                                  : ZSLInteger(int64_t(0));
        // Division truncates towards zero and the remainder takes the dividend's sign: -7 and 2
        // give -3 and -1.
        return ZSLInteger(code == DC_DIV ? sa / sb : sa % sb);
    default:
        return notHandled();
    }
}

// Unlike the integer case there is no test for a zero divisor and nothing is logged. DC_MOD has no
// float form and ends in the default.
ZSLValue floatArithmetic(int code, double a, double b) {
    switch (code) {
    case DC_PLUS:
        return ZSLFloat(a + b);
    case DC_MINUS:
        return ZSLFloat(a - b);
    case DC_MULT:
        return ZSLFloat(a * b);
    case DC_DIV:
        return ZSLFloat(a / b);
    default:
        return notHandled();
    }
}

// Picks the operation by the kinds of both operands, without converting either: an integer plus a
// float matches no case and comes back as not handled.
ZSLValue binaryArithmetic(int code, const ZSLTermRep* term) {
    const ZSLValue& a = term->at(0);
    const ZSLValue& b = term->at(1);
    ZSLValueType ka = a->kind(), kb = b->kind();
    if (ka == ZT_INTEGER && kb == ZT_INTEGER) return integerArithmetic(code, term);
    if (ka == ZT_FLOAT && kb == ZT_FLOAT) return floatArithmetic(code, floatOf(a), floatOf(b));
    if (ka == ZT_BOOLEAN && kb == ZT_BOOLEAN) return notHandled();
    if (ka == ZT_STRING && kb == ZT_STRING && code != DC_PLUS) return notHandled();
    if (ka == ZT_PATH && kb == ZT_PATH) {
        if (code != DC_PLUS) return notHandled();
        const ZSLPathRep* pa = static_cast<ZSLPathRep*>(a.rep());
        const ZSLPathRep* pb = static_cast<ZSLPathRep*>(b.rep());
        // A root on the left adds nothing, so the right operand's own handle is returned.
        // Otherwise a fresh path takes the components of a, then those of b, leaving both operands
        // unchanged.
        if (pa->isRoot()) return b;
        ZSLPath p;
        for (int i = 0; i < pa->length(); ++i)
            p->append(pa->component(i));
        for (int i = 0; i < pb->length(); ++i)
            p->append(pb->component(i));
        return p;
    }
    if (ka == ZT_DECLARATION && kb == ZT_DECLARATION) {
        if (code != DC_AND && code != DC_OR) return notHandled();
        return ZSLDeclAndOr(ZSLDeclaration(static_cast<ZSLDeclarationRep*>(a.rep())),
                            ZSLDeclaration(static_cast<ZSLDeclarationRep*>(b.rep())),
                            code == DC_AND);
    }
    // Only the left operand has to be a string: "a" + 5 is joined, while 5 + "a" is not handled.
    if (ka == ZT_STRING && code == DC_PLUS) return zslbuiltin::concatenation(a, b);
    return notHandled();
}

ZSLValue unaryOperator(int code, const ZSLValue& a) {
    if (code == DC_NOT && a->isBoolean())
        return ZSLBoolean(!static_cast<ZSLBooleanRep*>(a.rep())->value());
    // Negating as unsigned keeps the most negative integer defined: it wraps to itself.
    if (code == DC_NEGATE && a->isInteger())
        return ZSLInteger(static_cast<int64_t>(0 - static_cast<uint64_t>(intOf(a))));
    if (code == DC_NEGATE && a->isFloat()) return ZSLFloat(-floatOf(a));
    return notHandled();
}
} // namespace

namespace zslbuiltin {
ZSLValue concatenation(const ZSLValue& a, const ZSLValue& b) {
    if (!a->isString()) return notHandled();
    const std::string& left = static_cast<ZSLStringRep*>(a.rep())->value();
    // Strings grow this way in loops, and keys are made so: the result is
    // made once at its full length.
    switch (b->kind()) {
    case ZT_STRING:
        return ZSLValue(new ZSLStringRep(left, static_cast<ZSLStringRep*>(b.rep())->value()));
    case ZT_INTEGER: {
        // The longest 64-bit value, -9223372036854775808, takes 20 characters, so 24 are enough.
        char digits[24];
        return ZSLValue(new ZSLStringRep(left, zslIntegerText(intOf(b), digits)));
    }
    case ZT_PATH: {
        // writeText appends to the string it is given, so it works on a copy; left is a reference
        // into the operand, which must not change.
        std::string s = left;
        b->writeText(s);
        return ZSLString(std::move(s));
    }
    case ZT_SYMBOL:
        return ZSLValue(new ZSLStringRep(left, static_cast<ZSLSymbolRep*>(b.rep())->symbol()));
    default:
        return notHandled();
    }
}

// Comparisons are settled first, as they accept operands of any kind; the remaining codes are
// split by argument count. A code that does not suit its count, such as DC_NOT with two arguments,
// falls through to a null handle.
ZSLValue operatorBuiltin(int code, const ZSLTermRep* term) {
    int n = term->size();
    switch (code) {
    case DC_EQUAL:
    case DC_NEQ:
        if (n != 2) return notHandled();
        // Comparing the outcome with the wanted one serves both codes: for unequal operands DC_NEQ
        // gives false == false, which is true.
        return ZSLBoolean(term->at(0)->equal(term->at(1)) == (code == DC_EQUAL));
    case DC_ST:
    case DC_GT:
    case DC_SE:
    case DC_GE: {
        if (n != 2) return notHandled();
        const ZSLValue& a = term->at(0);
        const ZSLValue& b = term->at(1);
        int r;
        // Two integers are compared here directly, and by order rather than by subtraction, which
        // could overflow.
        if (a->isInteger() && b->isInteger()) {
            int64_t x = intOf(a), y = intOf(b);
            r = x < y ? -1 : (x > y ? 1 : 0);
        } else {
            r = a->compare(b);
        }
        // Only -1 and 1 count as smaller and greater. With 3 and 5, r is -1, so DC_ST and DC_SE
        // hold; with any other r, such as 0, both DC_SE and DC_GE hold.
        bool v = code == DC_ST   ? r == -1
                 : code == DC_GT ? r == 1
                 : code == DC_SE ? r != 1
                                 : r != -1;
        return ZSLBoolean(v);
    }
    default:
        break;
    }
    if (n == 2) return binaryArithmetic(code, term);
    if (n == 1) return unaryOperator(code, term->at(0));
    return notHandled();
}
} // namespace zslbuiltin

// Maps the term to its dispatch code and passes it to one family of builtins, whose result, null
// included, is returned unchanged.
ZSLValue ZSLInterpreter::evaluateBuiltin(const ZSLTerm& term) {
    const ZSLTermRep* t = term.rep();
    int code = zslDispatchCode(t);
    switch (code) {
    case DC_EQUAL:
    case DC_NEQ:
    case DC_ST:
    case DC_GT:
    case DC_SE:
    case DC_GE:
    case DC_PLUS:
    case DC_MINUS:
    case DC_NEGATE:
    case DC_MULT:
    case DC_DIV:
    case DC_MOD:
    case DC_NOT:
    case DC_AND:
    case DC_OR:
        return zslbuiltin::operatorBuiltin(code, t);
    case DC_LOGAND:
    case DC_LOGOR:
        // Term evaluation short-circuits them with two arguments; with any
        // other count there is nothing to do.
        return notHandled();
    case DC_IS:
        // The count is tested first, so that at(1) is read only when a second argument exists.
        if (t->size() != 2 || !t->at(1)->isDeclaration()) return notHandled();
        return zslbuiltin::collectionBuiltin(code, t, this);
    case DC_EVAL:
    case DC_SYMBOLOF:
        if (t->size() != 1) return notHandled();
        return zslbuiltin::collectionBuiltin(code, t, this);
    case DC_SLEEP:
        if (t->size() != 1) return notHandled();
        return zslbuiltin::stringBuiltin(code, t);
    // No argument count is checked for these codes here, nor for the iterating and string groups
    // below; the term is passed on as it stands.
    case DC_SELECT:
    case DC_LOOKUP:
    case DC_CONTAINS:
    case DC_SETCONTAINS:
    case DC_SIZE:
    case DC_HASKEY:
    case DC_ADD:
    case DC_UNION:
    case DC_FLATTEN:
    case DC_TOSET:
        return zslbuiltin::collectionBuiltin(code, t, this);
    case DC_FOREACH:
    case DC_FILTER:
    case DC_MAPLIST:
    case DC_SORT:
        return zslbuiltin::iteratingBuiltin(code, t, this);
    case DC_TOINTEGER:
    case DC_TOFLOAT:
    case DC_TOSTRING:
    case DC_TOPATH:
    case DC_CRYPT:
    case DC_SUBSTRING:
    case DC_FINDFIRSTNOTOF:
    case DC_TOLOWER:
    case DC_TOASCII:
    case DC_FILTERCHARS:
    case DC_SFORMAT:
    case DC_Z2LOG:
        return zslbuiltin::stringBuiltin(code, t);
    default:
        return notHandled();
    }
}
