// The reader's library directory (escape %X) as this build was configured.
#include "intrp.h"

#ifndef VONK_RUVLIB
#define VONK_RUVLIB "/usr/lib/jup"
#endif

namespace vonk {
const char* const ruvlib_default = VONK_RUVLIB;
}
