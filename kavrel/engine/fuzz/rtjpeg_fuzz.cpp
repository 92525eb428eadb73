// libFuzzer target: the input as a table block and a colour frame stream
// from a recorded file; the decoder stays inside the stream and the frame.
#include "../rtjpeg.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < rtjpeg_table_bytes + 1) return 0;
    // The first byte picks one of a few sizes, grey or colour.
    static const int sizes[][2] = {{16, 16}, {32, 16}, {16, 48}, {64, 32}};
    const int* wh = sizes[data[0] & 3];
    const bool colour = data[0] & 4;
    rtjpeg_setup_decoder(data + 1, wh[0], wh[1]);
    const uint8_t* stream = data + 1 + rtjpeg_table_bytes;
    size_t len = size - 1 - rtjpeg_table_bytes;
    std::vector<uint8_t> frame(size_t(wh[0]) * wh[1] * 3 / 2);
    size_t used = colour ? rtjpeg_decode_yuv420(stream, len, frame.data())
                         : rtjpeg_decode_grey(stream, len, frame.data());
    if (used > len) __builtin_trap();
    return 0;
}
