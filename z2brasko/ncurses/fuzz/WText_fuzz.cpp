// libFuzzer target for the rich-text document: any text parsed and wrapped
// at a width of 1 to 200 (the first byte); no screen line may be wider than
// the width less its break, and the height must match the breaks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "WText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint32_t width = data[0] % 200 + 1;
    std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
    WText doc;
    doc.Parse(source.c_str());
    doc.Wrap(width);
    uint32_t limit = width < 2 ? 1 : width - 1;
    uint32_t breaks = 0;
    for (const WTextLine& line : doc.Lines()) {
        uint32_t column = 0;
        for (const WTextEl& e : line.chain) {
            if (e.isBreak()) {
                ++breaks;
                column = 0;
                continue;
            }
            column += e.Width();
            if (column > limit) std::abort();
        }
    }
    if (doc.Height() != breaks + 1) std::abort();
    return 0;
}
