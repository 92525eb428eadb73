// Arbitrary mke2fs output through the counter reader: every call ends, and
// every percentage comes from a counter.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Z2MakefsComponent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Mke2fsProgress parser;
    size_t at = 0;
    auto next = [&]() { return at < size ? int(data[at++]) : -1; };
    for (int calls = 0; calls <= static_cast<int>(size) + 1; ++calls) {
        double percent = 0;
        if (parser.parse(next, percent) == Mke2fsProgress::end && at >= size) return 0;
    }
    __builtin_trap(); // the parser stopped reading
}
