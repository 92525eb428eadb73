// The row sweep built for AVX-512 with byte and word lanes (this file is
// compiled with -mavx512f -mavx512bw -mavx512vl -mavx512vbmi), whose byte
// permutes do the table lookups and the RGB24 byte shuffles.
#include "colour_rows.h"

// GCC 12 takes the deliberately undefined vectors inside its own AVX-512
// intrinsics for uninitialised values once they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define ROWS_NS avx512
#include "colour_rows.inc"

namespace colour::rows {

bool avx512_available() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
#else
    return false;
#endif
}

} // namespace colour::rows
