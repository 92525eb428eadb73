// The MPEG hand-off's options and entries. Running the outside encoders is
// not yet available: the options are kept and checked, encoding is refused.
#include "engine_internal.h"
#include "module_option.h"
#include "modules.h"
#include "process_state.h"

#include <string>

namespace {

struct mpeg_state {
    std::string wavname = "grab.wav";
    std::string tmpname;
    std::string logname = "/dev/null";
    std::string name = "./";
    int first = 0, last = 0, lowdisk = 0, gopsize = 12, type = 1, framerate = 3;
    int bitrate = 1152, audio_rate = 128, width = 0, height = 0, trace = 0, sound = 1;
    int ntsc = 0, audio_skip = -1;
};
process_state<mpeg_state> mp_state;
mpeg_state& mp = *mp_state;

const char* pfx() {
    return libgrab_pfx();
}

bool ends_with(const std::string& s, const char* tail) {
    std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

void mpeg_option(const char* name, char* buf, bool set) {
    option_check_args(name, buf);
    OptionCall c{name, buf, set};
    if (c.is("wavname")) return option_text(c, mp.wavname);
    if (c.is("tmpname")) {
        option_text(c, mp.tmpname);
        if (set && !ends_with(mp.tmpname, ".yuv"))
            libgrab_error("%s internal error: mpeg temp name must end in '.yuv' (%s)", pfx(),
                          mp.tmpname.c_str());
        return;
    }
    if (c.is("logname")) return option_text(c, mp.logname);
    if (c.is("name")) return option_text(c, mp.name);
    if (c.is("first")) return option_int_min(c, mp.first, 0);
    if (c.is("last")) return option_int_min(c, mp.last, 0);
    if (c.is("lowdisk")) return option_int(c, mp.lowdisk, 0, 1);
    if (c.is("gopsize")) {
        option_int_min(c, mp.gopsize, 0);
        if (mp.gopsize % 3 != 0) libgrab_error("%s error: GOP size must be multiple of 3", pfx());
        return;
    }
    if (c.is("type")) return option_int(c, mp.type, 1, 2);
    if (c.is("framerate")) return option_int(c, mp.framerate, 3, 3);
    if (c.is("bitrate")) return option_int_min(c, mp.bitrate, 0);
    if (c.is("audio_rate")) return option_int(c, mp.audio_rate, 0, 384);
    if (c.is("width")) return option_int(c, mp.width, 0, 1024);
    if (c.is("height")) return option_int(c, mp.height, 0, 768);
    if (c.is("trace")) return option_int(c, mp.trace, 0, 1);
    if (c.is("sound")) return option_int(c, mp.sound, 0, 1);
    if (c.is("ntsc")) return option_int(c, mp.ntsc, 0, 1);
    if (c.is("audio_skip")) return option_int_min(c, mp.audio_skip, -1);
    option_unknown(name);
}

} // namespace

void mpeg_configure(const char* name, const char* value) {
    mpeg_option(name, const_cast<char*>(value), true);
}
void mpeg_inquire(const char* name, char* answer) {
    mpeg_option(name, answer, false);
}

void mpeg_init() {}
void mpeg_encode() {
    libgrab_error("%s error: MPEG encoding not yet available", pfx());
}
void mpeg_cleanup() {}
void mpeg_exit() {}
