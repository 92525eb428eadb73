// The run loop: a grab pass from the capture module and a conversion pass
// from recorded frames, polled between frames for pause, continue and quit.
#include "engine_internal.h"
#include "libgrab_settings.h"
#include "modules.h"
#include "stream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

// Carries out one job: a grab pass unless only a conversion is asked for, then a conversion pass
// if one is wanted. Each pass wires the modules together by asking one for a setting and
// configuring the next with it, then opens them and loops over frames, polling for control
// messages in between. A quit closes the pass and throws this type, which libgrab_run catches to
// end quietly. A RunAbort is caught by the pass, which closes its modules and throws it on to the
// caller. For MPEG output, libgrab_mpeg_frame delivers the converted frames one by one.
struct QuitRun {};

const char* pfx() {
    return libgrab_pfx();
}

// Shared by hand and both passes, and overwritten by each use; anything needed past the next hand
// must be copied out first, as grab_pass does with fmt.
char answer[LIBGRAB_TEXT];

using Query = void (*)(const char*, char*);
using Entry = void (*)(const char*, const char*);

// Asks one module and hands the answer to another, as the chaining of a
// pass does; buffer tables pass through as raw bytes.
void hand(Query from, const char* from_name, Entry to, const char* to_name) {
    // Cleared because a buffer table is copied without a terminator or length, so bytes of an
    // earlier, longer answer would otherwise follow it.
    std::memset(answer, 0, sizeof answer);
    from(from_name, answer);
    to(to_name, answer);
}

void set_int(Entry to, const char* name, int v) {
    char text[32];
    std::snprintf(text, sizeof text, "%i", v);
    to(name, text);
}

enum class pass { grab, convert };

// Serves the normal end of a grab, an aborted grab and a quit in either pass. A grab can get here
// before sound_start has run, or with do_sound at 0, and sound_stop is called all the same.
void close_pass(pass p) {
    if (p == pass::grab) {
        sound_stop();
        capture_stop();
        writer_close();
        convert_release();
    } else {
        reader_close();
        writer_close();
        convert_release();
    }
}

// Between frames: nothing posted goes on at once; pause waits for the next
// message; quit closes the pass and ends the run.
void poll_channel(pass p) {
    static char name[64];
    static char value[LIBGRAB_TEXT];
    int code;
    if (!libgrab_try_take_message(code, name, value)) {
        libgrab_check_pending();
        return;
    }
    // Decides which codes are legal: 'c' is accepted only after a 'p', and a second 'p' is an
    // error.
    bool paused = false;
    for (;;) {
        switch (code) {
        case 'C':
        case 'I':
            libgrab_error("%s error: no configure/inquire messages while running", pfx());
            return;
        case 's':
            libgrab_error("%s internal error: already running!", pfx());
            return;
        case 'c':
            if (!paused) {
                libgrab_error("%s internal error: already running!", pfx());
                return;
            }
            libgrab_release_buffer();
            return;
        case 'p':
            if (paused) {
                libgrab_error("%s internal error: already paused!", pfx());
                return;
            }
            // The buffer has to be free before the wait below, or the front end could not post the
            // message that ends the pause.
            libgrab_release_buffer();
            paused = true;
            code = libgrab_wait_message(name, value);
            continue;
        case 'q':
            // The pass is closed before the buffer is released, so by the time the next message
            // can be posted the modules are already shut.
            close_pass(p);
            libgrab_release_buffer();
            // A type of its own, so the RunAbort handlers of the passes do not catch it and close
            // everything a second time.
            throw QuitRun{};
        default:
            libgrab_error("%s internal error: unknown control message '%c'", pfx(), code);
            return;
        }
    }
}

void post_frame_event() {
    libgrab_post_progress();
}

// A long sleep between frames still answers pause and quit at once.
void sleep_polling(pass p, long ms) {
    // The end is fixed once, so being woken by a message does not lengthen the sleep, and time
    // spent paused counts towards it.
    timespec now, until = libgrab_deadline(CLOCK_MONOTONIC, ms);
    for (;;) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The nanosecond part may be negative: from 10.7 s to 12.2 s gives 2000 - 500 = 1500 ms.
        // Less than a millisecond left rounds to 0 and ends the sleep.
        long left = (until.tv_sec - now.tv_sec) * 1000L + (until.tv_nsec - now.tv_nsec) / 1000000L;
        if (left <= 0) return;
        libgrab_worker_sleep_ms(left);
        poll_channel(p);
    }
}

void grab_pass() {
    auto& s = libgrab_settings;
    try {
        // The colour format is settled from the output backwards: the writer's format becomes the
        // converter's output and is proposed to capture, and whatever capture then reports becomes
        // the converter's input.
        hand(writer_inquire, "color_fmt", convert_configure, "outfmt");
        hand(convert_inquire, "outfmt", capture_configure, "color_fmt");
        hand(capture_inquire, "color_fmt", convert_configure, "infmt");
        set_int(capture_configure, "fbs", s.fbs);
        capture_open();
        // The count is asked back after the open rather than taken from s.fbs, so it matches the
        // buffer table that follows.
        hand(capture_inquire, "fbs", convert_configure, "fbs");
        hand(capture_inquire, "buf", convert_configure, "inbuf");
        convert_setup();
        hand(convert_inquire, "fbs", writer_configure, "fbs");
        hand(convert_inquire, "outbuf", writer_configure, "buf");
        writer_open();
        if (s.do_sound) sound_start();

        for (int n = 0;; ++n) {
            // Tested before the frame is taken, so a limit of 3 records frames 0, 1 and 2; with 0
            // the loop goes on until a quit or an abort.
            if (s.limit != 0 && n == s.limit) break;
            poll_channel(pass::grab);
            int i = capture_next_frame();
            int j = convert_frame(i);
            // With do_trace the file carries capture's own frame number, so numbers may have gaps;
            // otherwise they run on without one.
            writer_write_frame(j, s.do_trace ? capture_frame_number() : n);
            if (s.sleeptime != 0) sleep_polling(pass::grab, 1000L * s.sleeptime);
            // Comes after the write, since the captured buffer is in use until the frame has been
            // converted and written.
            capture_release_frame();
            libgrab_set_frame(n);
            post_frame_event();
        }
    } catch (const RunAbort&) {
        close_pass(pass::grab);
        throw;
    }
    close_pass(pass::grab);
    // Leaves the frame count, one more than the last index, where libgrab_run picks it up as the
    // conversion's start value.
    libgrab_set_frame(s.limit);
    if (!s.conversion_wanted) return;
    // Points the reader at what was just recorded: the writer's format up to its dash, and the
    // stream's write name and transport as the read ones.
    std::memset(answer, 0, sizeof answer);
    writer_inquire("file_fmt str", answer);
    std::string fmt(answer);
    std::size_t dash = fmt.find('-');
    if (dash != std::string::npos) fmt.resize(dash);
    reader_configure("file_fmt str", fmt.c_str());
    hand(stream_inquire, "wname", stream_configure, "rname");
    hand(stream_inquire, "wformat str", stream_configure, "rformat str");
}

// Returns the number at which it stopped: starting at 5 with frame 9 the last one found, it
// returns 10.
int convert_frames(int n) {
    auto& s = libgrab_settings;
    for (;; ++n) {
        if (s.limit != 0 && n == s.limit) break;
        poll_channel(pass::convert);
        int found = reader_read_frame(0, n);
        // A missing frame ends the pass only without do_trace. With it, numbers may have gaps, and
        // buffer 0 is converted and written again under the missing number.
        if (found == reader_ended || (!found && s.do_trace == 0)) break;
        convert_frame(0);
        writer_write_frame(0, n);
        // The source frame is removed only once its converted copy has been written.
        if (s.lowdisk) stream_remove_read_frame(n);
        libgrab_set_frame(n);
        std::string text = engine_progress.destprogress;
        set_convprogress(text.c_str());
        if (s.msleep != 0) sleep_polling(pass::convert, s.msleep);
    }
    return n;
}

void conversion_pass(int start) {
    auto& s = libgrab_settings;
    int n = start;
    try {
        // Opened before the rest because the frame size, buffers and colour format asked for below
        // come from the input.
        reader_open();
        hand(reader_inquire, "fbs", convert_configure, "fbs");
        hand(reader_inquire, "buf", convert_configure, "inbuf");
        for (const char* dim : {"width", "height"}) {
            std::memset(answer, 0, sizeof answer);
            reader_inquire(dim, answer);
            // The input's own size replaces the configured width and height, and is used for both
            // sides of the conversion.
            int v = std::atoi(answer);
            (dim[0] == 'w' ? s.width : s.height) = v;
            bool w = dim[0] == 'w';
            convert_configure(w ? "inwidth" : "inheight", answer);
            convert_configure(w ? "outwidth" : "outheight", answer);
            writer_configure(dim, answer);
            mpeg_configure(dim, answer);
        }
        // Must precede the query for the writer's colour format below, which is meant to describe
        // this format.
        writer_configure("file_fmt str", s.mpeg_wanted ? "yuv" : s.conversion_format.c_str());
        stream_configure("wformat str", s.conv_transport.c_str());
        hand(reader_inquire, "color_fmt", convert_configure, "infmt");
        hand(writer_inquire, "color_fmt", convert_configure, "outfmt");
        convert_setup();
        hand(convert_inquire, "fbs", writer_configure, "fbs");
        hand(convert_inquire, "outbuf", writer_configure, "buf");
        if (s.mpeg_wanted) {
            // The frames live in a directory of their own that nobody
            // else can enter, not under guessable names in a shared one.
            const char* tmpdir = std::getenv("TMPDIR");
            std::string dir = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/kavrelXXXXXX";
            // mkdtemp fills in the six X characters in place, which is why it gets the string's
            // own storage and why dir names the real directory afterwards.
            if (mkdtemp(dir.data()) == nullptr) libgrab_syserror(errno, ("mkdtemp " + dir).c_str());
            mpeg_use_private_dir(dir);
            std::string name = dir + "/frame%04d.yuv";
            mpeg_configure("tmpname", name.c_str());
            mpeg_configure("name", s.convname.c_str());
            mpeg_configure("trace", s.do_trace ? "1" : "0");
            // The same pattern goes to the stream layer and, as "tmpname", to the MPEG module, so
            // both refer to the same frame files.
            stream_configure("wname", name.c_str());
            writer_open();
            mpeg_encode();
            writer_close();
            reader_close();
            convert_release();
        } else {
            stream_configure("wname", s.convname.c_str());
            writer_open();
            // Counting starts at first_conv, not at the value passed in.
            n = convert_frames(s.first_conv);
            reader_close();
            convert_release();
            writer_close();
        }
    } catch (const RunAbort&) {
        reader_close();
        mpeg_cleanup();
        writer_close();
        convert_release();
        throw;
    }
    libgrab_clear_progress();
    libgrab_set_frame(n);
    libgrab_post_progress();
}

} // namespace

// Polls with the grab pass's clean-up for callers outside this file. On a quit it throws through
// the caller, which must let the exception pass.
void libgrab_poll_grab() {
    poll_channel(pass::grab);
}

void libgrab_run() {
    auto& s = libgrab_settings;
    try {
        libgrab_set_frame(0);
        libgrab_running = 1;
        int n = 0;
        if (!s.convert_only) {
            grab_pass();
            n = engine_progress.frame;
        }
        // Posted between the passes even when no conversion follows.
        libgrab_clear_progress();
        libgrab_set_frame(n);
        libgrab_post_progress();
        if (!s.conversion_wanted) return;
        conversion_pass(n);
    } catch (const QuitRun&) {
    }
}

// Returns 1 after writing frame n and 0 when there is none. The reader, converter and writer must
// already be open, as conversion_pass has them when it calls mpeg_encode.
int libgrab_mpeg_frame(int n) {
    auto& s = libgrab_settings;
    // The hand-off takes pause and quit between frames like any pass.
    poll_channel(pass::convert);
    int found = reader_read_frame(0, n);
    if (found == reader_ended || (!found && s.do_trace == 0)) return 0;
    convert_frame(0);
    writer_write_frame(0, n);
    if (s.lowdisk) stream_remove_read_frame(n);
    libgrab_set_frame(n);
    return 1;
}

void libgrab_mpeg_remove_frame(int n) {
    stream_remove_write_frame(n);
}
