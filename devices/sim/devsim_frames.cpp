// Writes N frames of the simulated card's picture to standard output, for
// feeding other programs the same pictures a grab sees.
//
// usage: devsim-frames N WIDTHxHEIGHT [PALETTE]   (palette number, 4 = RGB24)
#include "picture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    int w = 0, h = 0;
    if (argc < 3 || std::sscanf(argv[2], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
        std::fprintf(stderr, "usage: devsim-frames N WIDTHxHEIGHT [PALETTE]\n");
        return 2;
    }
    long n = std::atol(argv[1]);
    unsigned palette = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 4;
    long size = devsim::picture_bytes(palette, w, h);
    if (size == 0) {
        std::fprintf(stderr, "devsim-frames: no palette %u\n", palette);
        return 2;
    }
    std::vector<uint8_t> frame(static_cast<std::size_t>(size));
    for (long i = 0; i < n; ++i) {
        devsim::paint_picture(frame.data(), palette, w, h, static_cast<uint32_t>(i));
        for (long done = 0; done < size;) {
            ssize_t k = write(1, frame.data() + done, static_cast<std::size_t>(size - done));
            if (k <= 0) return 1;
            done += k;
        }
    }
    return 0;
}
