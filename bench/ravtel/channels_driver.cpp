// Loads a programs file the way the main window does and prints how many
// programs it kept and the seconds the load took.
// usage: ravtel_channels_bench FILE
#include "channelFile.h"
#include "rcfile.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ravtel_channels_bench FILE\n");
        return 2;
    }
    rcfile settings;
    channelList list;
    auto start = std::chrono::steady_clock::now();
    readChannels(QString::fromLocal8Bit(argv[1]), false, list, settings);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%zu programs in %.3f s\n", list.items.size(), took.count());
    return 0;
}
