// Frame sizes of the writers' and readers' pixel formats.
#include "pixel_size.h"

#include <cstring>

bool pixel_frame_bytes(const char* format, int width, int height, std::size_t& bytes) {
    struct entry {
        const char* name;
        int bits;
        bool planar;
    };
    static const entry table[] = {
        {"RGB24", 24, false}, {"PAL8", 8, false},  {"RGB16", 16, false},  {"YUV422S", 16, false},
        {"YUV420", 12, true}, {"GREY8", 8, false}, {"RGB24S", 24, false}, {"YUV420P", 12, true}};
    for (const entry& e : table) {
        if (std::strcmp(e.name, format) != 0) continue;
        bytes = 0;
        // Sizes come from options and stream headers: keep the product sane
        // before anyone allocates by it.
        if (width < 0 || height < 0 || width > 65536 || height > 65536) return true;
        long long w = width, h = height;
        long long b = ((e.bits * w + 7) / 8) * h;
        if (e.planar) b += w * (h % 2) / 2;
        // Planar 4:2:0 as RTjpeg codes it: both chroma planes rounded up.
        if (std::strcmp(e.name, "YUV420P") == 0) b = w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
        if (b > (1LL << 28)) return true;
        bytes = static_cast<std::size_t>(b);
        return true;
    }
    return false;
}
