// The video capture module's options and entries. Capturing from a card is
// not yet available: the options are kept and answered, and opening a
// capture is refused.
#include "engine_internal.h"
#include "module_option.h"
#include "modules.h"
#include "process_state.h"

#include <cstring>
#include <string>

namespace {

struct norm_entry {
    const char* name;
    int value;
};
const norm_entry norms[4] = {{"PAL", 0}, {"NTSC", 1}, {"SECAM", 2}, {"AUTO", 3}};

struct colour_entry {
    const char* set;
    int palette;
    const char* reported;
};
const colour_entry colours[6] = {{"RGB24", 4, "RGB24S"},   {"RGB16", 3, "RGB16"},
                                 {"PAL8", 2, "PAL8"},      {"YUV422", 7, "YUV422S"},
                                 {"YUV420", 7, "YUV422S"}, {"GREY8", 1, "GREY8"}};

struct capture_state {
    std::string device = "/dev/bttv";
    int channel = 0;
    int norm = 3;
    int channels = 1;
    int width = 640, height = 480;
    int palette = 4;
    int sleep = 0;
    int skip = 0;
    std::string log;
    int fbs = 4;
};
process_state<capture_state> cap_state;
capture_state& cap = *cap_state;

const char* pfx() {
    return libgrab_pfx();
}

void capture_option(const char* name, char* buf, bool set) {
    option_check_args(name, buf);
    OptionCall c{name, buf, set};
    if (c.is("device")) {
        option_text(c, cap.device);
        if (set) {
            // Without a Video4Linux layer a device cannot be probed yet; the
            // module then behaves as for a device that does not open.
            cap.channels = 1;
            cap.channel = 0;
        }
        return;
    }
    if (c.is("channels")) {
        if (!set) option_answer_int(c, cap.channels);
        return;
    }
    if (c.is("channel list")) {
        if (!set) option_answer(c, "unknown");
        return;
    }
    if (c.is("channel")) {
        if (!set) return option_answer_int(c, cap.channel);
        cap.channel = option_atoi(buf);
        if (cap.channel < 0 || cap.channel > cap.channels - 1)
            libgrab_error("%s internal error: channel out of range", pfx());
        return;
    }
    if (c.is("norm")) {
        if (!set) return option_answer(c, norms[cap.norm].name);
        for (int i = 0; i < 4; ++i) {
            if (std::strcmp(buf, norms[i].name) == 0) {
                cap.norm = i;
                return;
            }
        }
        libgrab_error("%s error: Unknown video norm '%s'", pfx(), buf);
        return;
    }
    if (c.is("width")) return option_int(c, cap.width, 32, 768);
    if (c.is("height")) return option_int(c, cap.height, 32, 576);
    if (c.is("format")) return option_int_min(c, cap.palette, 0);
    if (c.is("color_fmt")) {
        if (set) {
            for (const auto& e : colours) {
                if (std::strcmp(buf, e.set) == 0) {
                    cap.palette = e.palette;
                    return;
                }
            }
            libgrab_error("%s internal error: unknown color format '%s'", pfx(), buf);
            return;
        }
        for (const auto& e : colours) {
            if (e.palette == cap.palette) return option_answer(c, e.reported);
        }
        libgrab_error("%s internal error: unknown color format '%i'", pfx(), cap.palette);
        return;
    }
    if (c.is("sleep")) return option_int(c, cap.sleep, 0, 1);
    if (c.is("skip")) return option_int(c, cap.skip, -100, 100);
    if (c.is("log")) return option_text(c, cap.log);
    if (c.is("fbs")) return option_int(c, cap.fbs, 1, 32);
    if (c.is("buf")) return;
    option_unknown(name);
}

} // namespace

void capture_configure(const char* name, const char* value) {
    capture_option(name, const_cast<char*>(value), true);
}
void capture_inquire(const char* name, char* answer) {
    capture_option(name, answer, false);
}

void capture_init() {}
void capture_open() {
    libgrab_error("%s error: video capture not yet available", pfx());
}
int capture_next_frame() {
    return 0;
}
int capture_frame_number() {
    return 0;
}
void capture_release_frame() {}
void capture_stop() {}
void capture_exit() {}
