// Arbitrary lilo.conf text through the reader, and its value written back.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "LiloconfAgent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    ZSLValue v = parseLiloConf(in);
    if (v.isNull() || !v->isList()) __builtin_trap();
    (void)v.toString();
    return 0;
}
