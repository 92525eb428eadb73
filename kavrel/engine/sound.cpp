// The sound module's options and entries. Recording from a sound device is
// not yet available: the options are kept, and starting is refused.
#include "engine_internal.h"
#include "module_option.h"
#include "modules.h"
#include "process_state.h"

#include <string>

namespace {

struct sound_state {
    std::string device = "/dev/dsp";
    std::string file = "./grab.wav";
    int rate = 44100, bits = 16, channels = 2;
};
process_state<sound_state> snd_state;
sound_state& snd = *snd_state;

void sound_option(const char* name, char* buf, bool set) {
    option_check_args(name, buf);
    OptionCall c{name, buf, set};
    if (c.is("device")) return option_text(c, snd.device);
    if (c.is("file")) return option_text(c, snd.file);
    if (c.is("rate")) return option_int(c, snd.rate, 4000, 48000);
    if (c.is("bits")) return option_int(c, snd.bits, 8, 16);
    if (c.is("channels")) return option_int(c, snd.channels, 1, 4);
    option_unknown(name);
}

} // namespace

void sound_configure(const char* name, const char* value) {
    sound_option(name, const_cast<char*>(value), true);
}
void sound_inquire(const char* name, char* answer) {
    sound_option(name, answer, false);
}

void sound_init() {}
void sound_start() {
    libgrab_error("%s error: sound capture not yet available", libgrab_pfx());
}
void sound_stop() {}
void sound_exit() {}
