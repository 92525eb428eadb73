// The shape of a statement or condition that loops run most, worked out once
// from its term: an integer operator on variables and constants, alone (a
// condition) or assigned to a variable, and a list or map that a variable
// holds grown by add.  Only the shape is fixed: at every run the interpreter
// still checks what may differ from one run to the next (a user definition
// of the names, the hooks of the scope, the variables found, their kinds and
// declarations) and evaluates the term as usual wherever one of them does not
// hold.  Nothing has been evaluated by then, so the usual evaluation sees
// what it would have seen.
#pragma once

#include <cstdint>

#include "ZSLDispatch.h"
#include "ZSLValue.h"

struct ZSLPrepared {
    enum Form : signed char {
        NotYet = -1,
        // None of the shapes below: evaluated as usual.
        Other,
        // target = a op b, op an integer operator (+ - * / %).
        IntegerAssign,
        // a cmp b, cmp a comparison (== != < > <= >=).
        IntegerComparison,
        // target = add(target, key) or add(target, key, element).
        GrowInPlace
    };
    // An argument as written: an unquoted name, or a constant (for the
    // integer forms an integer, whose value is kept).
    struct Operand {
        const ZSLSymbolRep* variable = nullptr;
        const ZSLValue* constant = nullptr;
        int64_t integer = 0;
    };

    Form form = NotYet;
    signed char code = 0;
    // Arguments of add: 2 or 3.
    signed char arguments = 0;
    // The %assign term's symbol (null for a condition) and the operator's.
    const ZSLSymbolRep* assign = nullptr;
    const ZSLSymbolRep* op = nullptr;
    // The quoted name assigned to, and for add the same name as its first
    // argument.
    const ZSLSymbolRep* target = nullptr;
    const ZSLValue* targetValue = nullptr;
    const ZSLSymbolRep* grown = nullptr;
    // The operands; for add the key and, with three arguments, the element.
    Operand a, b;
    // For the integer assignment: the first operand is the name assigned to.
    bool assignsFirst = false;
    // Where the integer forms last found the variables of their operands
    // and target: the scope the search began in and the variable epoch, as
    // for a symbol's own cache (the records are opaque here, null for a
    // constant).
    struct Found {
        uint64_t scope = 0;
        uint64_t epoch = 0;
        void* a = nullptr;
        void* b = nullptr;
        void* target = nullptr;
    };
    mutable Found found;
};

// Works out the shape of a statement's value (`asCondition` false) or of a
// condition.  The value must outlive the preparation: the operands point
// into it.
void zslPrepare(ZSLPrepared& prepared, const ZSLValue& value, bool asCondition);

// The preparation of a value, made at its first use.
inline const ZSLPrepared& zslPrepared(ZSLPrepared& prepared, const ZSLValue& value,
                                      bool asCondition) {
    if (__builtin_expect(__atomic_load_n(&prepared.form, __ATOMIC_ACQUIRE) == ZSLPrepared::NotYet,
                         0))
        zslPrepare(prepared, value, asCondition);
    return prepared;
}

// The integer result of an arithmetic operator on two integers; false where
// the builtin would log or not handle it (division by zero, %and, %or).
__attribute__((always_inline)) inline bool zslIntegerArithmetic(int code, int64_t x, int64_t y,
                                                                int64_t& result) {
    uint64_t a = static_cast<uint64_t>(x), b = static_cast<uint64_t>(y);
    switch (code) {
    case DC_PLUS:
        result = static_cast<int64_t>(a + b);
        return true;
    case DC_MINUS:
        result = static_cast<int64_t>(a - b);
        return true;
    case DC_MULT:
        result = static_cast<int64_t>(a * b);
        return true;
    case DC_DIV:
        if (y == 0 || y == -1) return false;
        result = x / y;
        return true;
    case DC_MOD:
        if (y == 0 || y == -1) return false;
        result = x % y;
        return true;
    default:
        return false;
    }
}

// The truth of a comparison of two integers.
__attribute__((always_inline)) inline bool zslCompareIntegers(int code, int64_t x, int64_t y) {
    switch (code) {
    case DC_EQUAL:
        return x == y;
    case DC_NEQ:
        return x != y;
    case DC_ST:
        return x < y;
    case DC_GT:
        return x > y;
    case DC_SE:
        return x <= y;
    default:
        return x >= y;
    }
}
