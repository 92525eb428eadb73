// Collection builtins.
#include "ZSLBuiltins.h"

namespace zslbuiltin {
ZSLValue collectionBuiltin(int, const ZSLTermRep*, ZSLBasicInterpreter*) {
    return ZSLValue(ZSLNull());
}
} // namespace zslbuiltin
