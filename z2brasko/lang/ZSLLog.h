// The language logs under the library word "libzsl".
#pragma once

#include "Z2Log.h"

// True (and the entry counted) while the unwinding of a recursion that used
// up the stack stays quiet (ZSLStackGuard.h).
bool zslLogIsQuiet();

#define ZSL_LOG(level, number, ...)                                                                \
    do {                                                                                           \
        if (!zslLogIsQuiet()) logMessage((level), "libzsl", (number), __VA_ARGS__);                \
    } while (0)
