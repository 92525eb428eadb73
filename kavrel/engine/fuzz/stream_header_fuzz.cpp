// libFuzzer target: the input as a stream header from elsewhere.  The
// format name always ends inside its field, and a header written back from
// what was read reads the same.
#include "../stream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned char in[STREAM_HEADER_BYTES] = {};
    std::memcpy(in, data, size < sizeof in ? size : sizeof in);
    stream_header h = stream_header_unpack(in);
    if (strnlen(h.name, sizeof h.name) >= sizeof h.name) __builtin_trap();
    unsigned char out[STREAM_HEADER_BYTES];
    stream_header_pack(h, out);
    stream_header again = stream_header_unpack(out);
    if (again.revision != h.revision || again.width != h.width || again.height != h.height ||
        std::strcmp(again.name, h.name) != 0)
        __builtin_trap();
    return 0;
}
