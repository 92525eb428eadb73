// The builtin library of ZSLInterpreter, split by family.  Each takes the
// evaluated term and gives a null handle when it does not handle the call.
#pragma once

#include "ZSLInterpreter.h"

namespace zslbuiltin {
ZSLValue operatorBuiltin(int code, const ZSLTermRep* term);
ZSLValue collectionBuiltin(int code, const ZSLTermRep* term, ZSLBasicInterpreter* interpreter);
ZSLValue iteratingBuiltin(int code, const ZSLTermRep* term, ZSLBasicInterpreter* interpreter);
ZSLValue stringBuiltin(int code, const ZSLTermRep* term);
} // namespace zslbuiltin
