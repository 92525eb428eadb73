// Iterating builtins.
#include "ZSLBuiltins.h"

namespace zslbuiltin {
ZSLValue iteratingBuiltin(int, const ZSLTermRep*, ZSLBasicInterpreter*) {
    return ZSLValue(ZSLNull());
}
} // namespace zslbuiltin
