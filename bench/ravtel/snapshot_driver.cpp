// Takes N snapshots of the simulated card's 640x480 picture the way the
// screen widget does (grab, then write), for the snapshot benchmark.
// usage: ravtel_snapshot_bench N DIR FORMAT   (FORMAT 1: JPEG, 2: PPM)
#include "noDisplay.h"
#include "snapshot.h"
#include "v4l1if.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: ravtel_snapshot_bench N DIR FORMAT\n");
        return 2;
    }
    int n = std::atoi(argv[1]);
    noDisplay x;
    v4l1if card("/dev/video", x);
    unsigned counter = 0;
    QString prefix = QString::fromLocal8Bit(argv[2]) + "/snap";
    for (int i = 0; i < n; ++i) {
        int w = 640, h = 480;
        card.setupGrab(true, &w, &h, 4);
        char* frame = card.grab(true);
        if (!frame || writeSnapshot(prefix, counter, reinterpret_cast<unsigned char*>(frame), w, h,
                                    std::atoi(argv[3]), 75)
                          .isEmpty())
            return 1;
    }
    return 0;
}
