// A recording stand-in for libv4l2: one camera whose answers a test sets,
// and the list of requests the back end made of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fake_v4l2 {

struct camera {
    bool capture = true; // answers QUERYCAP as a streaming capture device
    bool tuner_low = true;
    std::vector<uint32_t> native{0x56595559 /* YUYV */};
    int maxw = 640, maxh = 480, minw = 32, minh = 24;
    int brightness_min = -64, brightness_max = 64, brightness = 0;
    int mute = 0;
    uint32_t freq = 0;
    int input = 0;
    uint32_t sequence = 0;
    bool open = false;
};

extern camera cam;
extern std::vector<std::string> calls;
void reset();
bool called(const std::string& prefix);

} // namespace fake_v4l2
