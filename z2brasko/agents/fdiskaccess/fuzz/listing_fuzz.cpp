// Arbitrary partitioner output through the listing line reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "PartitionEntry.h"

// Cuts arbitrary bytes at line feeds, parses each piece and traps when a kind falls outside 0 to
// 9. Empty input, or a final line feed, still gives one empty line to parse.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        PartitionEntry e = parsePartitionLine(text.substr(start, end - start));
        if (e.kind < 0 || e.kind > 9) __builtin_trap();
        start = end + 1;
    }
    return 0;
}
