// Codes of the special forms and builtins, cached on a term's symbol so that
// evaluation dispatches without comparing names again.
#pragma once

#include "ZSLValue.h"

enum ZSLDispatchCode {
    DC_NONE = 0,
    // special forms of term evaluation
    DC_DEEPQUOTE,
    DC_LOGAND,
    DC_LOGOR,
    DC_ASSIGN,
    DC_DEFINE,
    DC_DEBUG,
    DC_DUMP_DEFINITIONS,
    DC_LIST,
    // builtins, in the dispatcher's order
    DC_EQUAL,
    DC_NEQ,
    DC_ST,
    DC_GT,
    DC_SE,
    DC_GE,
    DC_PLUS,
    DC_MINUS,
    DC_NEGATE,
    DC_MULT,
    DC_DIV,
    DC_MOD,
    DC_NOT,
    DC_AND,
    DC_BUILTIN_LOGOR,
    DC_BUILTIN_LOGAND,
    DC_OR,
    DC_IS,
    DC_SELECT,
    DC_LOOKUP,
    DC_CONTAINS,
    DC_SETCONTAINS,
    DC_SIZE,
    DC_HASKEY,
    DC_ADD,
    DC_UNION,
    DC_FOREACH,
    DC_FILTER,
    DC_MAPLIST,
    DC_FLATTEN,
    DC_SORT,
    DC_TOSET,
    DC_TOINTEGER,
    DC_TOFLOAT,
    DC_TOSTRING,
    DC_TOPATH,
    DC_CRYPT,
    DC_SUBSTRING,
    DC_FINDFIRSTNOTOF,
    DC_TOLOWER,
    DC_TOASCII,
    DC_FILTERCHARS,
    DC_EVAL,
    DC_SYMBOLOF,
    DC_SLEEP,
    DC_SFORMAT,
    DC_Z2LOG
};

// The code for a symbol's name (DC_NONE for other names).  "%logand" and
// "%logor" give the special-form codes; the builtin dispatcher treats them
// as its own entries.
int zslLookUpDispatchCode(const ZSLSymbolRep* symbol);
inline int zslDispatchCode(const ZSLSymbolRep* symbol) {
    return symbol->dispatchCode >= 0 ? symbol->dispatchCode : zslLookUpDispatchCode(symbol);
}
// The same for a term's name, kept on the term.
inline int zslDispatchCode(const ZSLTermRep* term) {
    int code = term->knownCode();
    if (__builtin_expect(code < 0, 0)) {
        code = zslDispatchCode(term->symbolRep());
        term->keepCode(code);
    }
    return code;
}
