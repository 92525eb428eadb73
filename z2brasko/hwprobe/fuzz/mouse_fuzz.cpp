// libFuzzer target: any bytes as what a serial line answered after
// power-up, through the analysis and its debug dump.
#include <cstddef>
#include <cstdint>

#include "hd_probes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hd_mouse_analyse(data, size, size % 2 ? 3 : 0);
    return 0;
}
