// libFuzzer target: the input as one simulated card's resource data (up to
// the first NUL byte) and its logical devices' registers (the rest), then
// an ISA Plug-and-Play probe with its raw-data print.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "hd.h"
#include "hd_probes.h"
#include "scratch_dir.h"

namespace {
std::string root;

void setUp() {
    static zarntest::ScratchDir scratch("pnpfuzz");
    root = scratch.path();
    mkdir((root + "/sim").c_str(), 0755);
    mkdir((root + "/sim/isapnp").c_str(), 0755);
    setenv("Z2_HWROOT", root.c_str(), 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (root.empty()) setUp();
    FILE* f = fopen((root + "/sim/isapnp/card1").c_str(), "we");
    if (!f) return 0;
    fprintf(f, "serial 0e 8c 00 24 01 02 03 04\nresource");
    size_t i = 0;
    for (; i < size && data[i]; ++i)
        fprintf(f, " %02x", data[i]);
    for (unsigned k = 0; i + 1 < size; ++k) {
        fprintf(f, "\nldev %u", k % 4);
        for (unsigned n = 0; n < 8 && i + 2 < size; ++n, i += 2)
            fprintf(f, " %02x=%02x", data[i + 1], data[i + 2]);
        ++i;
    }
    fprintf(f, "\n");
    fclose(f);
    hd_query q{size % 2 ? 2u << 12 : 0u, 0, 0, 0, 0, 0, 0};
    hd_release();
    hd_probe_isapnp(&q);
    hd_release();
    return 0;
}
