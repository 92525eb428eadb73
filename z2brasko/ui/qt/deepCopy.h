// Copies of values that share no rep with the original, so that two threads
// never touch the same (not atomic) reference count.
#pragma once

#include "ZSLValue.h"

// A copy of every rep reachable from `value`; a null handle stays null.
ZSLValue deepCopy(const ZSLValue& value);
