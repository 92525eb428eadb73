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

// Routes one option name with its text buffer to the code that owns the option. libgrab_option
// checks the pointers, wraps them in an OptionCall and runs the first kOptions row whose name
// matches whole. A row hands the call to a module under that module's own name, keeps the value in
// libgrab_settings for the run loop, or does both. The same buffer carries the value in on a set
// and the answer out on a query, so a handler may read it after a module has filled it.
static process_state<libgrab_settings_t> settings_state;
// Must stay below settings_state: objects in one file are initialised in the order they are
// defined, and this reference is bound by dereferencing that one.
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

// The comparison is exact and case-sensitive: "NTSC" sends "1", while "PAL" or "ntsc" sends "0".
void mpeg_ntsc_from(const char* norm) {
    mpeg_configure("ntsc", std::strcmp(norm, "NTSC") == 0 ? "1" : "0");
}

// Keeps what stands before the first dash: "abc-x-y" gives "abc", "abc" stays whole, and "-x"
// gives an empty name.
std::string cut_at_dash(const char* value) {
    std::string v(value);
    std::size_t dash = v.find('-');
    if (dash != std::string::npos) v.resize(dash);
    return v;
}

// One front-level size goes to every module that handles frames. Conversion gets it as both input
// and output size, so this option never asks for scaling.
void option_size(OptionCall& c, int& value, const char* in_name, const char* out_name) {
    option_int(c, value, 32, 768);
    if (!c.set) return;
    char text[32];
    // The text is rebuilt from the parsed number, so a value given as " 320abc" reaches the
    // modules as "320".
    std::snprintf(text, sizeof text, "%i", value);
    capture_configure(c.name, text);
    reader_configure(c.name, text);
    writer_configure(c.name, text);
    convert_configure(in_name, text);
    convert_configure(out_name, text);
}

// Two flags describe the choice: conversion_wanted says whether there is a second pass,
// mpeg_wanted whether it goes through the MPEG hand-off.
void conv_file_fmt(OptionCall& c) {
    auto& s = libgrab_settings;
    if (!c.set) {
        // conversion_wanted is tested first because switching the conversion off leaves
        // mpeg_wanted and conversion_format at their old values.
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
    // An empty name is the way to switch the conversion off; libgrab_run then ends after its first
    // stage.
    if (c.buf[0] == '\0') {
        s.conversion_wanted = 0;
        return;
    }
    s.conversion_wanted = 1;
    if (std::strcmp(c.buf, "mpeg-1") == 0 || std::strcmp(c.buf, "mpeg-2") == 0) {
        s.conversion_format = "yuv";
        // Index 5 is the digit after "mpeg-", and the test above has already limited it to 1 or 2.
        mpeg_configure("type", c.buf[5] == '1' ? "1" : "2");
        s.mpeg_wanted = 1;
    } else {
        // Other names are stored unchecked here, so "mpeg-3" would become an ordinary format name;
        // conversion_pass gives it to the writer later.
        s.conversion_format.assign(c.buf, strnlen(c.buf, LIBGRAB_TEXT - 1));
        s.mpeg_wanted = 0;
    }
}

std::string output_list() {
    return option_list_rows(writer_configure, writer_inquire, "file_fmt nr", "file_fmt",
                            "file_fmt str");
}

// One handler for each front-level option name, in the order the names are
// documented; an option not in the table is unknown.
struct Option {
    // Compared whole, so "channel" and "channel list" can both be rows whatever their order.
    const char* name;
    // The handlers are lambdas without captures, which is what lets them convert to a plain
    // function pointer; anything they keep has to live in libgrab_settings or in a module.
    void (*handle)(OptionCall& c);
};

const Option kOptions[] = {
    {"grabdevice", [](OptionCall& c) { pass(c, capture_configure, capture_inquire, "device"); }},
    {"channel", [](OptionCall& c) { pass(c, capture_configure, capture_inquire, "channel"); }},
    {"norm",
     [](OptionCall& c) {
         pass(c, capture_configure, capture_inquire, "norm");
         // Runs on a query too: c.buf then holds the capture module's answer, so the MPEG side is
         // brought in line with the norm in force.
         mpeg_ntsc_from(c.buf);
     }},
    {"channel list",
     [](OptionCall& c) { pass(c, capture_configure, capture_inquire, "channel list"); }},
    {"do_sound",
     [](OptionCall& c) {
         auto& s = libgrab_settings;
         option_int(c, s.do_sound, 0, 1);
         if (c.set) mpeg_configure("sound", c.buf);
     }},
    {"msleep", [](OptionCall& c) { option_int_min(c, libgrab_settings.msleep, 0); }},
    {"fbs", [](OptionCall& c) { option_int(c, libgrab_settings.fbs, 2, 32); }},
    {"sleeptime",
     [](OptionCall& c) {
         auto& s = libgrab_settings;
         option_int_min(c, s.sleeptime, 0);
         // Capture learns only whether there is a pause between frames, not its length: 5 sends
         // "1" and 0 sends "0".
         if (c.set) capture_configure("sleep", s.sleeptime != 0 ? "1" : "0");
     }},
    {"skip", [](OptionCall& c) { pass(c, capture_configure, capture_inquire, "skip"); }},
    {"limit",
     [](OptionCall& c) {
         auto& s = libgrab_settings;
         char text[32];
         option_int_min(c, s.limit, 0);
         // Turns a frame count into the index of the last frame: a limit of 10 sends "9", since
         // frames count from 0. A limit of 0 means no limit in the run loop and has no last index
         // to send.
         if (c.set && s.limit >= 1) {
             std::snprintf(text, sizeof text, "%i", s.limit - 1);
             mpeg_configure("last", text);
         }
     }},
    {"width", [](OptionCall& c) { option_size(c, libgrab_settings.width, "inwidth", "outwidth"); }},
    {"height",
     [](OptionCall& c) { option_size(c, libgrab_settings.height, "inheight", "outheight"); }},
    {"do_trace", [](OptionCall& c) { option_int(c, libgrab_settings.do_trace, 0, 1); }},
    {"first_conv",
     [](OptionCall& c) {
         auto& s = libgrab_settings;
         char text[32];
         option_int_min(c, s.first_conv, 0);
         // The MPEG module gets its own copy of the start frame, while a plain conversion takes it
         // from s.first_conv.
         if (c.set) {
             std::snprintf(text, sizeof text, "%i", s.first_conv);
             mpeg_configure("first", text);
         }
     }},
    {"video_bitrate", [](OptionCall& c) { pass(c, mpeg_configure, mpeg_inquire, "bitrate"); }},
    {"audio_bitrate", [](OptionCall& c) { pass(c, mpeg_configure, mpeg_inquire, "audio_rate"); }},
    {"lowdisk",
     [](OptionCall& c) {
         auto& s = libgrab_settings;
         option_int(c, s.lowdisk, 0, 1);
         if (c.set) mpeg_configure("lowdisk", c.buf);
     }},
    {"conv_log", [](OptionCall& c) { pass(c, mpeg_configure, mpeg_inquire, "logname"); }},
    {"inputname", [](OptionCall& c) { pass(c, stream_configure, stream_inquire, "rname"); }},
    {"quality", [](OptionCall& c) { pass(c, writer_configure, writer_inquire, "quality"); }},
    {"grabname", [](OptionCall& c) { pass(c, stream_configure, stream_inquire, "wname"); }},
    {"convname", [](OptionCall& c) { option_text(c, libgrab_settings.convname); }},
    {"always_abort", [](OptionCall& c) { option_int(c, libgrab_always_abort, 0, 1); }},
    {"grablog",
     [](OptionCall& c) {
         auto& s = libgrab_settings;
         option_text(c, s.grablog);
         // The name is both kept here, to answer queries, and given to capture.
         if (c.set) capture_configure("log", c.buf);
     }},
    {"soundfile",
     [](OptionCall& c) {
         // A set reaches two modules, so the sound recorder and the MPEG hand-off name the same
         // file; a query needs only the recorder's answer.
         if (!c.set) return answer_from(sound_inquire, "file", c);
         sound_configure("file", c.buf);
         mpeg_configure("wavname", c.buf);
     }},
    {"soundrate", [](OptionCall& c) { pass(c, sound_configure, sound_inquire, "rate"); }},
    {"soundchannels", [](OptionCall& c) { pass(c, sound_configure, sound_inquire, "channels"); }},
    {"soundbits", [](OptionCall& c) { pass(c, sound_configure, sound_inquire, "bits"); }},
    {"sounddevice", [](OptionCall& c) { pass(c, sound_configure, sound_inquire, "device"); }},
    {"do_sync", [](OptionCall& c) { pass(c, stream_configure, stream_inquire, "sync"); }},
    {"input_transport",
     [](OptionCall& c) { pass(c, stream_configure, stream_inquire, "rformat str"); }},
    {"grab_transport",
     [](OptionCall& c) { pass(c, stream_configure, stream_inquire, "wformat str"); }},
    {"conv_transport", [](OptionCall& c) { option_text(c, libgrab_settings.conv_transport); }},
    {"transport list",
     [](OptionCall& c) {
         // A set is ignored, leaving both the buffer and the stream module as they were.
         if (!c.set)
             option_answer(c, option_list_rows(stream_configure, stream_inquire, "format nr",
                                               "wformat", "wformat str"));
     }},
    {"input_file_fmt",
     [](OptionCall& c) {
         auto& s = libgrab_settings;
         if (c.set) {
             reader_configure("file_fmt str", cut_at_dash(c.buf).c_str());
             // Naming an input format makes libgrab_run skip the grab pass. Setting
             // "grab_file_fmt" clears the flag again, so whichever of the two was set last
             // decides, and a query of the other one answers with empty text.
             s.convert_only = 1;
         } else if (s.convert_only)
             reader_inquire("file_fmt str", c.buf);
         else
             option_answer(c, "");
     }},
    {"grab_file_fmt",
     [](OptionCall& c) {
         auto& s = libgrab_settings;
         if (c.set) {
             // Unlike the input format, the name goes to the writer whole; grab_pass cuts it at
             // the dash later, when the reader has to read the recording back.
             writer_configure("file_fmt str", c.buf);
             s.convert_only = 0;
         } else if (!s.convert_only)
             writer_inquire("file_fmt str", c.buf);
         else
             option_answer(c, "");
     }},
    {"conv_file_fmt", [](OptionCall& c) { conv_file_fmt(c); }},
    {"grab_file_fmt list",
     [](OptionCall& c) {
         if (!c.set) option_answer(c, output_list());
     }},
    {"conv_file_fmt list",
     [](OptionCall& c) {
         // Set writes the list too: the original handler did so, and callers
         // may rely on the buffer holding it.
         option_answer(c, output_list() + " mpeg-1 mpeg-2");
     }},
    {"input_file_fmt list",
     [](OptionCall& c) {
         if (!c.set)
             option_answer(c, option_list_rows(reader_configure, reader_inquire, "file_fmt nr",
                                               "file_fmt", "file_fmt str"));
     }},
};

} // namespace

void libgrab_option(const char* name, char* buf, bool set) {
    // Has to come first, as the lookup below runs strcmp on the name.
    option_check_args(name, buf);
    OptionCall c{name, buf, set};
    for (const Option& o : kOptions) {
        if (c.is(o.name)) return o.handle(c);
    }
    // Reached only when no row matched, because a match returns from inside the loop.
    option_unknown(name);
}
