// Fuzzing the date parser with header texts.
#include "parsedate.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    vonk::parsedate(text.c_str());
    return 0;
}
