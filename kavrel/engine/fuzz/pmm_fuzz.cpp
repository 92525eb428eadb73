// libFuzzer target: the input as a pmm frame-sequence file read back by a
// whole conversion pass (the first byte picks the subtype and the sizes),
// or, for the LZO subtype, one record decompressed into a frame of the
// reader's own sizes. The header's subtype is kept valid and broken LZO
// data goes straight to the decoder, since the reader ends the process on
// both, as it must.
#include "../libgrab.h"
#include "../pmm.h"
#include "pass_events.h"
#include "scratch_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <lzo/lzo1x.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void put32(std::vector<uint8_t>& f, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        f[at + std::size_t(i)] = uint8_t(v >> (8 * i));
}

int decompress(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    int w = 8 * (1 + data[0] % 32), h = 8 * (1 + data[1] % 32);
    std::size_t frame = std::size_t(w) * std::size_t(h);
    std::size_t length = std::min(size - 2, pmm_record_room(2, w, h));
    std::vector<uint8_t> record(data + 2, data + 2 + length);
    std::vector<uint8_t> image(frame);
    pmm_decode_record(2, record.data(), record.size(), image.data(), frame);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zarntest::ScratchDir dir("kavrel-fuzz");
    static bool ready = [] {
        if (chdir(dir.path().c_str()) != 0) __builtin_trap();
        if (lzo_init() != LZO_E_OK) __builtin_trap();
        std::snprintf(engine_prefix, sizeof engine_prefix, "%s", "fuzz");
        libgrab_init();
        libgrab_configure("always_abort", "0");
        libgrab_configure("input_file_fmt", "pmm");
        libgrab_configure("conv_file_fmt", "raw24");
        libgrab_configure("convname", (dir / "out%d.raw").c_str());
        libgrab_configure("inputname", (dir / "in.pmm").c_str());
        libgrab_configure("limit", "4");
        return true;
    }();
    (void)ready;
    if (size < 3) return 0;
    static const int subtypes[5] = {1, 3, 4, 5, 6};
    if (data[0] % 6 == 5) return decompress(data + 1, size - 1);
    // The file: its header's sizes small enough to convert quickly, some of
    // them not whole RTjpeg blocks; everything after the header as it came.
    std::vector<uint8_t> file(data + 3, data + size);
    if (file.size() < 20) file.resize(20, 0);
    std::memcpy(file.data(), "PMM1", 4);
    put32(file, 4, 420003);
    put32(file, 8, uint32_t(8 * (1 + data[1] % 24)));
    put32(file, 12, uint32_t(8 * (1 + data[2] % 18)));
    put32(file, 16, uint32_t(subtypes[data[0] % 6]));
    std::string name = dir / "in.pmm";
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    } else {
        return 0;
    }
    libgrab_control('s');
    kavrel_fuzz::await_pass_end();
    for (int n = 0; n < 4; ++n)
        unlink((dir / ("out" + std::to_string(n) + ".raw")).c_str());
    return 0;
}
