// The simulated devices: what DEVSIM_MAP lists, their settings files and
// their shared state.
#pragma once

#include "../v4l1.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace devsim {

using clock = std::chrono::steady_clock;

enum class kind { card, dsp, mixer };

struct fail_rule {
    std::string request;
    int err;
    bool once;
};

struct station {
    unsigned long freq;
    int signal;
    int mode; // -1: none given
};

struct card_state {
    std::string name = "Zarn TV sim";
    int type = 43;
    std::vector<std::string> inputs{"Television", "Composite1"};
    int minw = 48, minh = 32, maxw = 768, maxh = 576;
    int frames = 4;
    int fps = 25;
    std::vector<station> stations;
    video_buffer fbuf{};
    // Current settings.
    int input = 0, norm = VIDEO_MODE_AUTO, tuner_mode = VIDEO_MODE_AUTO;
    unsigned long freq = 0;
    video_picture pict{32768, 32768, 32768, 32768, 32768, 24, VIDEO_PALETTE_RGB24};
    video_audio audio{};
    video_window win{};
    std::vector<video_clip> clips;
    int capture = 0;
    // Frame memory and the captures queued in it.
    int mem_fd = -1;
    long frame_size = 0;
    uint8_t* mem = nullptr;
    std::vector<bool> queued;
    // What each queued capture asked for; the frame is painted when synced,
    // the time a card would have filled it.
    std::vector<video_mmap> asked;
    std::vector<uint32_t> numbers;
    std::vector<clock::time_point> due;
    clock::time_point last_due{};
};

struct dsp_state {
    std::vector<int> formats{8 /* AFMT_U8 */, 16 /* AFMT_S16_LE */};
    int rate_lo = 4000, rate_hi = 48000, ch_lo = 1, ch_hi = 2, blksize = 4096;
    int format = 8, rate = 8000, channels = 1;
};

struct mixer_channel {
    bool stereo;
    bool rec;
    int left = 50, right = 50;
};

struct mixer_state {
    std::map<int, mixer_channel> channels{{0, {true, false}},  {1, {false, false}},
                                          {2, {false, false}}, {6, {true, true}},
                                          {7, {false, true}},  {8, {true, true}}};
    int recsrc = 64;
};

struct device {
    std::string path;
    kind what = kind::card;
    std::vector<fail_rule> fails;
    card_state card;
    dsp_state dsp;
    mixer_state mixer;
    std::mutex mu;
};

// One open descriptor of a simulated device.
struct opened {
    device* dev;
    uint32_t captures = 0; // VIDIOCMCAPTURE calls on this descriptor
    long long read_pos = 0;
    clock::time_point read_start;
};

// The device listed under this path, set up on first use; null if unlisted.
device* find_device(const std::string& path);
// The error a fail rule gives this request now, 0 for none.
int take_failure(device& d, const std::string& request);
int error_number(const std::string& name);
const char* error_name(int err);

// Requests; each answers 0 or an errno value and appends its trace fields.
int card_request(device& d, opened& o, unsigned long req, void* arg, std::string& fields);
int dsp_request(device& d, unsigned long req, void* arg, std::string& fields);
int mixer_request(device& d, unsigned long req, void* arg, std::string& fields);
// The request's name in traces and fail lines, empty for one not known.
std::string request_name(kind what, unsigned long req);
// Waits outside the device lock for a synced frame's time.
void card_wait(clock::time_point until);
long dsp_read(device& d, opened& o, void* buf, std::size_t count, clock::time_point& until);
bool card_memory(device& d);
// Starts, moves or stops the overlay's painting as capture and window stand.
void card_overlay(card_state& c);

} // namespace devsim
