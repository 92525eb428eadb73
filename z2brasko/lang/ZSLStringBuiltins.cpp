// String builtins.
#include "ZSLBuiltins.h"

namespace zslbuiltin {
ZSLValue stringBuiltin(int, const ZSLTermRep*) {
    return ZSLValue(ZSLNull());
}
} // namespace zslbuiltin
