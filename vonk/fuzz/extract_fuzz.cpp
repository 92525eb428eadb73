// Fuzzing the e command's decoders with article bodies: uudecode (tables,
// parts, line checks) and ship, into a scratch directory of their own.
#include "decode.h"
#include "scratch_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string scratch() {
    static zarntest::ScratchDir dir("vonk-extract-fuzz");
    return dir.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size) return 0;
    vonk::reader_state().extractdest = scratch();
    vonk::decode_state().decode_sleep = [](unsigned) {};
    std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The first byte picks the decoder and how many articles the body spans.
    int parts = 1 + data[0] % 3;
    size_t step = body.size() / parts + 1;
    vonk::uud_start();
    for (size_t at = 0; at < body.size(); at += step) {
        std::string part = body.substr(at, step);
        FILE* in = fmemopen(part.data(), part.size() ? part.size() : 1, "r");
        if (!in) continue;
        if (data[0] & 0x80)
            vonk::unship(in);
        else
            vonk::uudecode(in);
        fclose(in);
    }
    vonk::decode_end();
    return 0;
}
