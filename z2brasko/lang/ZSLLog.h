// The language logs under the library word "libzsl".
#pragma once

#include "Z2Log.h"

#define ZSL_LOG(level, number, ...) logMessage((level), "libzsl", (number), __VA_ARGS__)
