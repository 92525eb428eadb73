// Test driver: moves one clip the way the clip window's Save As does.
// usage: ravtel_moveclip FROM TO   (status 0 when moved)
#include "moveClip.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ravtel_moveclip FROM TO\n");
        return 2;
    }
    return moveClip(argv[1], argv[2]) ? 0 : 1;
}
