// The output of the local listing command: every line kept is one name,
// of any length, without a line end.
#include "local_side.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    FILE* f = fmemopen(const_cast<unsigned char*>(data), size, "r");
    if (!f) return 0;
    std::vector<std::string> lines;
    ReadLsLines(f, size % 2 == 1, lines);
    std::fclose(f);
    for (const std::string& line : lines)
        if (line.empty() || line.find('\n') != std::string::npos ||
            (size % 2 == 1 && line[0] == '.'))
            std::abort();
    return 0;
}
