// Arbitrary rpm output lines through the percentage reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Z2PackagerComponent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    double percent = 0;
    if (rpmPercentage(line, percent) && line.compare(0, 2, "%%") != 0) __builtin_trap();
    return 0;
}
