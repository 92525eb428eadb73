// The row sweep built for AVX-512 with byte and word lanes (this file is
// compiled with -mavx512f -mavx512bw -mavx512vl).
#include "colour_rows.h"

#define ROWS_NS avx512
#include "colour_rows.inc"

namespace colour::rows {

bool avx512_available() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl");
#else
    return false;
#endif
}

} // namespace colour::rows
