// The 40 front-level option names: most are handed on to a module under
// its own name, a few are kept here for the run loop.
#include "engine_internal.h"
#include "libgrab_settings.h"
#include "module_option.h"
#include "modules.h"
#include "process_state.h"

#include <cstdio>
#include <cstring>
#include <string>

static process_state<libgrab_settings_t> settings_state;
libgrab_settings_t& libgrab_settings = *settings_state;

namespace {

using Entry = void (*)(const char*, const char*);
using Query = void (*)(const char*, char*);

void answer_from(Query q, const char* module_name, OptionCall& c) {
    q(module_name, c.buf);
}

void pass(OptionCall& c, Entry set, Query query, const char* module_name) {
    if (c.set)
        set(module_name, c.buf);
    else
        query(module_name, c.buf);
}

void mpeg_ntsc_from(const char* norm) {
    mpeg_configure("ntsc", std::strcmp(norm, "NTSC") == 0 ? "1" : "0");
}

std::string cut_at_dash(const char* value) {
    std::string v(value);
    std::size_t dash = v.find('-');
    if (dash != std::string::npos) v.resize(dash);
    return v;
}

void option_size(OptionCall& c, int& value, const char* in_name, const char* out_name) {
    option_int(c, value, 32, 768);
    if (!c.set) return;
    char text[32];
    std::snprintf(text, sizeof text, "%i", value);
    capture_configure(c.name, text);
    reader_configure(c.name, text);
    writer_configure(c.name, text);
    convert_configure(in_name, text);
    convert_configure(out_name, text);
}

void conv_file_fmt(OptionCall& c) {
    auto& s = libgrab_settings;
    if (!c.set) {
        if (!s.conversion_wanted)
            option_answer(c, "");
        else if (s.mpeg_wanted) {
            char type[LIBGRAB_TEXT];
            mpeg_inquire("type", type);
            option_answer(c, std::string("mpeg-") + type);
        } else
            option_answer(c, s.conversion_format);
        return;
    }
    if (c.buf[0] == '\0') {
        s.conversion_wanted = 0;
        return;
    }
    s.conversion_wanted = 1;
    if (std::strcmp(c.buf, "mpeg-1") == 0 || std::strcmp(c.buf, "mpeg-2") == 0) {
        s.conversion_format = "yuv";
        mpeg_configure("type", c.buf[5] == '1' ? "1" : "2");
        s.mpeg_wanted = 1;
    } else {
        s.conversion_format.assign(c.buf, strnlen(c.buf, LIBGRAB_TEXT - 1));
        s.mpeg_wanted = 0;
    }
}

std::string output_list() {
    return option_list_rows(writer_configure, writer_inquire, "file_fmt nr", "file_fmt",
                            "file_fmt str");
}

} // namespace

void libgrab_option(const char* name, char* buf, bool set) {
    option_check_args(name, buf);
    OptionCall c{name, buf, set};
    auto& s = libgrab_settings;
    char text[32];

    if (c.is("grabdevice")) return pass(c, capture_configure, capture_inquire, "device");
    if (c.is("channel")) return pass(c, capture_configure, capture_inquire, "channel");
    if (c.is("norm")) {
        pass(c, capture_configure, capture_inquire, "norm");
        mpeg_ntsc_from(c.buf);
        return;
    }
    if (c.is("channel list")) return pass(c, capture_configure, capture_inquire, "channel list");
    if (c.is("do_sound")) {
        option_int(c, s.do_sound, 0, 1);
        if (set) mpeg_configure("sound", buf);
        return;
    }
    if (c.is("msleep")) return option_int_min(c, s.msleep, 0);
    if (c.is("fbs")) return option_int(c, s.fbs, 2, 32);
    if (c.is("sleeptime")) {
        option_int_min(c, s.sleeptime, 0);
        if (set) capture_configure("sleep", s.sleeptime != 0 ? "1" : "0");
        return;
    }
    if (c.is("skip")) return pass(c, capture_configure, capture_inquire, "skip");
    if (c.is("limit")) {
        option_int_min(c, s.limit, 0);
        if (set && s.limit >= 1) {
            std::snprintf(text, sizeof text, "%i", s.limit - 1);
            mpeg_configure("last", text);
        }
        return;
    }
    if (c.is("width")) return option_size(c, s.width, "inwidth", "outwidth");
    if (c.is("height")) return option_size(c, s.height, "inheight", "outheight");
    if (c.is("do_trace")) return option_int(c, s.do_trace, 0, 1);
    if (c.is("first_conv")) {
        option_int_min(c, s.first_conv, 0);
        if (set) {
            std::snprintf(text, sizeof text, "%i", s.first_conv);
            mpeg_configure("first", text);
        }
        return;
    }
    if (c.is("video_bitrate")) return pass(c, mpeg_configure, mpeg_inquire, "bitrate");
    if (c.is("audio_bitrate")) return pass(c, mpeg_configure, mpeg_inquire, "audio_rate");
    if (c.is("lowdisk")) {
        option_int(c, s.lowdisk, 0, 1);
        if (set) mpeg_configure("lowdisk", buf);
        return;
    }
    if (c.is("conv_log")) return pass(c, mpeg_configure, mpeg_inquire, "logname");
    if (c.is("inputname")) return pass(c, stream_configure, stream_inquire, "rname");
    if (c.is("quality")) return pass(c, writer_configure, writer_inquire, "quality");
    if (c.is("grabname")) return pass(c, stream_configure, stream_inquire, "wname");
    if (c.is("convname")) return option_text(c, s.convname);
    if (c.is("always_abort")) return option_int(c, libgrab_always_abort, 0, 1);
    if (c.is("grablog")) {
        option_text(c, s.grablog);
        if (set) capture_configure("log", buf);
        return;
    }
    if (c.is("soundfile")) {
        if (!set) return answer_from(sound_inquire, "file", c);
        sound_configure("file", buf);
        mpeg_configure("wavname", buf);
        return;
    }
    if (c.is("soundrate")) return pass(c, sound_configure, sound_inquire, "rate");
    if (c.is("soundchannels")) return pass(c, sound_configure, sound_inquire, "channels");
    if (c.is("soundbits")) return pass(c, sound_configure, sound_inquire, "bits");
    if (c.is("sounddevice")) return pass(c, sound_configure, sound_inquire, "device");
    if (c.is("do_sync")) return pass(c, stream_configure, stream_inquire, "sync");
    if (c.is("input_transport")) return pass(c, stream_configure, stream_inquire, "rformat str");
    if (c.is("grab_transport")) return pass(c, stream_configure, stream_inquire, "wformat str");
    if (c.is("conv_transport")) return option_text(c, s.conv_transport);
    if (c.is("transport list")) {
        if (!set)
            option_answer(c, option_list_rows(stream_configure, stream_inquire, "format nr",
                                              "wformat", "wformat str"));
        return;
    }
    if (c.is("input_file_fmt")) {
        if (set) {
            reader_configure("file_fmt str", cut_at_dash(buf).c_str());
            s.convert_only = 1;
        } else if (s.convert_only)
            reader_inquire("file_fmt str", buf);
        else
            option_answer(c, "");
        return;
    }
    if (c.is("grab_file_fmt")) {
        if (set) {
            writer_configure("file_fmt str", buf);
            s.convert_only = 0;
        } else if (!s.convert_only)
            writer_inquire("file_fmt str", buf);
        else
            option_answer(c, "");
        return;
    }
    if (c.is("conv_file_fmt")) return conv_file_fmt(c);
    if (c.is("grab_file_fmt list")) {
        if (!set) option_answer(c, output_list());
        return;
    }
    if (c.is("conv_file_fmt list")) {
        // Set writes the list too: the original handler did so, and callers
        // may rely on the buffer holding it.
        option_answer(c, output_list() + " mpeg-1 mpeg-2");
        return;
    }
    if (c.is("input_file_fmt list")) {
        if (!set)
            option_answer(c, option_list_rows(reader_configure, reader_inquire, "file_fmt nr",
                                              "file_fmt", "file_fmt str"));
        return;
    }
    option_unknown(name);
}
