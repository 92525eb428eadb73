// The row sweep built for AVX2 (this file is compiled with -mavx2).
#include "colour_rows.h"

#define ROWS_NS avx2
#include "colour_rows.inc"

namespace colour::rows {

bool avx2_available() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

} // namespace colour::rows
