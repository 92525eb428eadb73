// Records an AVI from the simulated card the way the screen widget's
// recording loop does: frames paced to the rate, lost frame slots counted.
// Prints the frames written, the frames lost and the CPU seconds used.
// usage: ravtel_avi_bench SECONDS FPS FILE
#include "MOVIE_PARAMS.h"
#include "aviVideoClip.h"
#include "noDisplay.h"
#include "v4l1if.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: ravtel_avi_bench SECONDS FPS FILE\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const int fps = std::atoi(argv[2]);
    noDisplay x;
    v4l1if card("/dev/video", x);
    MOVIE_PARAMS p;
    p.type = 0, p.format = 1, p.width = 640, p.height = 480, p.fps = fps;
    aviVideoClip clip;
    if (clip.openClip(argv[3], &p) != 0) return 1;
    int w = 640, h = 480;
    card.setupGrab(true, &w, &h, 4);
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto elapsedMs = [&] {
        return std::chrono::duration<double, std::milli>(clock::now() - start).count();
    };
    int frames = 0, lost = 0;
    while (elapsedMs() < seconds * 1000) {
        double t = elapsedMs();
        if (t == 0 || 1000.0 * frames / t > fps) {
            // The viewer waits in its event loop until the next frame is due.
            double due = 1000.0 * frames / fps - t;
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(due < 1 ? 1
                                                                                  : due > 20
                                                                                      ? 20
                                                                                      : due));
            continue;
        }
        char* frame = card.grab(false);
        if (frame) clip.writeFrame(reinterpret_cast<const unsigned char*>(frame));
        ++frames;
        while (1000.0 * frames / elapsedMs() < fps - 1) {
            ++lost;
            ++frames;
        }
    }
    clip.closeClip();
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    double cpu =
        u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    std::printf("%d %d %.3f\n", clip.frameCount(), lost, cpu);
    return 0;
}
