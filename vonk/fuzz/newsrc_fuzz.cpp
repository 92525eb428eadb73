// Fuzzes the .newsrc line parser and the read-list arithmetic: every line
// of the input becomes a row, whose read list is counted, expired and
// rewritten.
#include "rcln.h"
#include "rcstuff.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace vonk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rc_reset();
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        if (end > pos) {
            int r = rc_store_line(text.data() + pos, end - pos);
            if (r >= 0) {
                std::vector<ReadItem> items = parse_readlist(rc_list(r));
                std::string again = format_readlist(items);
                (void)parse_readlist(again.c_str());
                for (art_num first : {2, 40, 1000, 2147483647})
                    (void)expired_list(rc_list(r), first);
            }
        }
        pos = end + 1;
    }
    return 0;
}
