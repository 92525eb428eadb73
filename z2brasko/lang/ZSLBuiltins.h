// The builtin library of ZSLInterpreter, split by family.  Each takes the
// evaluated term and gives a null handle when it does not handle the call.
#pragma once

#include "ZSLInterpreter.h"

namespace zslbuiltin {
ZSLValue operatorBuiltin(int code, const ZSLTermRep* term);
// a + b where a is a string and b a string, integer, path or symbol: what
// the + builtin gives (a null handle for other operands).
ZSLValue concatenation(const ZSLValue& a, const ZSLValue& b);
ZSLValue collectionBuiltin(int code, const ZSLTermRep* term, ZSLBasicInterpreter* interpreter);
ZSLValue iteratingBuiltin(int code, const ZSLTermRep* term, ZSLBasicInterpreter* interpreter);
ZSLValue stringBuiltin(int code, const ZSLTermRep* term);
// union(list, more) for `x = union(x, more)`, where `holders` references to
// list are the caller's.  When list is the result of the last such union
// and nobody else holds it, more's new elements join it in place and list
// is the result; otherwise the result is a new list, as the builtin gives.
ZSLValue unionGrowing(const ZSLValue& list, const ZSLValue& more, int holders);
} // namespace zslbuiltin
