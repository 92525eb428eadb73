// The MPEG hand-off: a parameter file for the outside video encoder, the
// frames fed to it ten ahead, the sound converted and both multiplexed.
#include "engine_internal.h"
#include "module_option.h"
#include "modules.h"
#include "outside_program.h"
#include "process_state.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Turns a run of numbered frames and a WAV file into one MPEG file by driving separate programs
// one after another. mpeg_configure fills the option fields; encode then checks them, writes the
// parameter file, encodes the sound, encodes the picture and, with sound on, joins the two
// results. The steps share this one state, so the WAV rate must be read before the audio step and
// the parameter file written before the video step. The run-state fields tell cleanup what to
// delete, whether the run ended well or by an exception.
struct mpeg_state {
    std::string wavname = "grab.wav";
    std::string tmpname;
    std::string logname = "/dev/null";
    std::string name = "./";
    int first = 0, last = 0, lowdisk = 0, gopsize = 12, type = 1, framerate = 3;
    int bitrate = 1152, audio_rate = 128, width = 0, height = 0, trace = 0, sound = 1;
    int ntsc = 0, audio_skip = -1;

    // Run state.
    std::string parname;
    // Holds for one run: temp_base puts the parameter file here, and cleanup forgets the directory
    // afterwards, so it has to be set again before the next run.
    std::string private_dir;
    // The next frame to be made; cleanup counts back from it to find the frames that may be left.
    int n = 0;
    int wav_rate = 0;
    int skip = 0;
    bool running = false;
    FILE* log = nullptr;
    // Kept between calls of wait_encoder, which returns in the middle of a line, right after a
    // report.
    bool at_line_start = true;
};
process_state<mpeg_state> mp_state;
mpeg_state& mp = *mp_state;

const char* pfx() {
    return libgrab_pfx();
}

// The length is compared first because the subtraction would wrap around for a string shorter than
// the tail.
bool ends_with(const std::string& s, const char* tail) {
    std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Serves both directions: with set true buf carries the new value in, with set false it receives
// the current one. A name that matches no branch falls through to option_unknown.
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
        // 12 and 15 pass, 10 is refused; 0 passes as well, since its remainder is 0.
        if (mp.gopsize % 3 != 0) libgrab_error("%s error: GOP size must be multiple of 3", pfx());
        return;
    }
    if (c.is("type")) return option_int(c, mp.type, 1, 2);
    // 3 is the one value accepted as an option; write_parameter_file stores 5 here itself when
    // ntsc is set.
    if (c.is("framerate")) return option_int(c, mp.framerate, 3, 3);
    if (c.is("bitrate")) return option_int_min(c, mp.bitrate, 0);
    if (c.is("audio_rate")) return option_int(c, mp.audio_rate, 0, 384);
    if (c.is("width")) return option_int(c, mp.width, 0, 1024);
    if (c.is("height")) return option_int(c, mp.height, 0, 768);
    if (c.is("trace")) return option_int(c, mp.trace, 0, 1);
    if (c.is("sound")) return option_int(c, mp.sound, 0, 1);
    if (c.is("ntsc")) return option_int(c, mp.ntsc, 0, 1);
    // -1 means that encode works out the skip from the first frame; 0 is a real value and skips
    // nothing.
    if (c.is("audio_skip")) return option_int_min(c, mp.audio_skip, -1);
    option_unknown(name);
}

// Declared apart from its body because GCC does not take an attribute after the parameter list of
// a definition. It lets the compiler check the arguments against the format.
std::string printed(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* fmt, ...) {
    char text[LIBGRAB_TEXT];
    va_list ap;
    va_start(ap, fmt);
    // Text longer than the buffer is cut off, still with its terminating null.
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return text;
}

// The last line a tool printed that is not its own banner or a frame
// report: the reason a failure gives (ffmpeg's own words), which otherwise
// stood only in the log.
std::string tool_line, tool_reason;

// Copies one byte to the log and collects the current line beside it, at most 300 characters. A
// carriage return ends a line like a newline does, and an empty line leaves the earlier reason
// standing.
void log_byte(int ch) {
    if (mp.log) std::fputc(ch, mp.log);
    if (ch != '\n' && ch != '\r') {
        if (tool_line.size() < 300) tool_line += char(ch);
        return;
    }
    bool own = tool_line.rfind("mpeg2encode", 0) == 0 || tool_line.rfind("kavrel", 0) == 0;
    if (!tool_line.empty() && !own) tool_reason = tool_line;
    tool_line.clear();
}

void tool_failed(const char* what) {
    // A program may die without ending its last line; the added newline makes that line the reason
    // before it is looked at.
    if (!tool_line.empty()) log_byte('\n');
    if (tool_reason.empty())
        libgrab_error("%s internal error: %s", pfx(), what);
    else
        libgrab_error("%s internal error: %s (%s)", pfx(), what, tool_reason.c_str());
}

void log_text(const std::string& text) {
    if (mp.log) std::fputs(text.c_str(), mp.log);
}

// Blanks over a progress text, as long as the text was.
std::string blanks(const char* text) {
    return std::string(std::strlen(text), ' ');
}

// argv[0] is both the program to look up and the name it is given; a failed start is reported with
// the errno that came back.
void start(outside_program& p, const std::vector<std::string>& argv) {
    int err = p.start(argv);
    if (err != 0)
        libgrab_error("%s error: %s (popen %s)", pfx(), std::strerror(err), argv[0].c_str());
}

// Has to run before wait, which closes the pipe: a program still writing then would be ended by
// SIGPIPE and look like a failed one.
void copy_rest(outside_program& p) {
    for (int ch; (ch = p.get()) != EOF;)
        log_byte(ch);
}

// Tries to read "Encoding frame", a number and a full stop at the start of
// a line; the bytes read are logged as they were when it fails.
bool read_report(outside_program& p, int& number) {
    static const char word[] = "Encoding frame";
    std::string seen;
    auto give_up = [&](int ch) {
        log_text(seen);
        // After a failed match the caller skips to the next line, unless the byte that broke the
        // match was itself the newline.
        mp.at_line_start = ch == '\n';
        if (ch != EOF) log_byte(ch);
        return false;
    };
    for (const char* w = word; *w; ++w) {
        int ch = p.get();
        if (ch != *w) return give_up(ch);
        seen += char(ch);
    }
    int ch = p.get();
    while (ch == ' ' || ch == '\t') {
        seen += char(ch);
        ch = p.get();
    }
    bool negative = false;
    if (ch == '-' || ch == '+') {
        negative = ch == '-';
        seen += char(ch);
        ch = p.get();
    }
    if (ch < '0' || ch > '9') return give_up(ch);
    long value = 0;
    while (ch >= '0' && ch <= '9') {
        seen += char(ch);
        // Stops growing at nine digits, so the largest value, 999999999, fits an int; further
        // digits are read but dropped.
        if (value < 100000000) value = value * 10 + (ch - '0');
        ch = p.get();
    }
    while (ch == ' ' || ch == '\t') {
        seen += char(ch);
        ch = p.get();
    }
    if (ch != '.') return give_up(ch);
    number = int(negative ? -value : value);
    mp.at_line_start = false;
    return true;
}

// Blocks until the encoder reports frame m or a later one. A report for an earlier frame is logged
// and the rest of its line skipped. Waiting for 12, the reports 10 and 11 are passed over and 12
// returns, leaving the remainder of that line for the next call.
void wait_encoder(outside_program& p, int m) {
    for (;;) {
        if (mp.at_line_start) {
            int number;
            // At the end of the output this fails with at_line_start false, so the next turn reads
            // EOF below and reports the failure.
            if (!read_report(p, number)) continue;
            log_text(printed("Encoding frame %i(%i) .", number, m));
            if (number >= m) return;
            continue;
        }
        int ch = p.get();
        if (ch == EOF) {
            tool_failed("mpeg encoding");
            return;
        }
        log_byte(ch);
        if (ch == '\n') mp.at_line_start = true;
    }
}

std::string frame_text(int frame) {
    return mp.sound ? printed("%s-video frame %i", mp.name.c_str(), frame)
                    : printed("%s frame %i", mp.name.c_str(), frame);
}

// Keeps a window of frames: ten are made before the encoder starts, then one more for each report
// it gives. Reports count from 0 whatever the first frame is, while frame files keep their own
// numbers. With first 100, making frame 115 is followed by waiting for report 5 (frame 105) and
// removing frame 104.
void encode_video() {
    mp.n = mp.first;
    set_convprogress(" ");
    for (int k = 0; k < 10; ++k)
        libgrab_mpeg_frame(mp.n++);
    outside_program enc;
    mp.at_line_start = true;
    start(enc, {"mpeg2encode", mp.parname, mp.sound ? mp.name + "-video" : mp.name});
    std::string text;
    while (mp.n <= mp.last && libgrab_mpeg_frame(mp.n)) {
        text = frame_text(mp.n - mp.first - 10);
        set_convprogress(text.c_str());
        wait_encoder(enc, mp.n - mp.first - 10);
        // Frame n - 11 lies just before the one the encoder has now reported, so it is removed
        // only after the wait.
        libgrab_mpeg_remove_frame(mp.n - 11);
        ++mp.n;
    }
    // The last ten frames are made but not yet reported. For frames 0 to 24, n is 25 here and the
    // waits are for 15 to 24; the files of 14 to 24 are left to cleanup.
    for (int k = 10; k >= 1; --k) {
        wait_encoder(enc, mp.n - k - mp.first);
        text = frame_text(mp.n - k - mp.first);
        set_convprogress(text.c_str());
    }
    copy_rest(enc);
    if (!enc.wait()) tool_failed("mpeg encoding");
    set_convprogress(std::string(text.size(), ' ').c_str());
}

void encode_audio() {
    // Whole seconds at 25 frames each; a remainder is dropped, so 260 frames give 10 seconds.
    int seconds = (mp.last - mp.first + 1) / 25;
    // Estimates how many audio frames to expect, for the percentage. At 44100 Hz and 128 kbit/s
    // one frame is 144 / 44.1 * 128 = 417 bytes; 10 seconds are 160000 bytes, so total is 383 and
    // a count of 192 shows as 50 %.
    int frame_bytes = int(0.125 * 1152 / (0.001 * mp.wav_rate) * mp.audio_rate);
    long total = frame_bytes > 0 ? long(seconds) * 125 * mp.audio_rate / frame_bytes : 0;
    outside_program conv;
    start(conv, {"kavrelmusicin", "-x", std::to_string(mp.skip), "-n",
                 std::to_string(long(seconds) * mp.wav_rate), "-b", std::to_string(mp.audio_rate),
                 mp.wavname, mp.name + "-audio"});
    set_srcprogress(mp.wavname.c_str());
    int items = 0;
    bool reached = false;
    // The converter prints its count in braces, as in "{192}"; text outside the braces goes to the
    // log unchanged.
    for (;;) {
        int ch;
        while ((ch = conv.get()) != EOF && ch != '{')
            log_byte(ch);
        if (ch == EOF) break;
        std::string count;
        while ((ch = conv.get()) != EOF && ch != '}')
            count += char(ch);
        if (ch == EOF) break;
        int c = std::atoi(count.c_str());
        ++items;
        log_text(printed("{%4d}", c));
        long percent = total > 0 ? long(c) * 100 / total : 0;
        set_convprogress(printed("%s-audio (%li %%)", mp.name.c_str(), percent).c_str());
        if (total > 0 && c >= total) {
            reached = true;
            break;
        }
    }
    // No count at all is taken as a failure, whatever exit status the program gives.
    if (items == 0) {
        copy_rest(conv);
        conv.wait();
        tool_failed("mpeg audio encoding");
        return;
    }
    // The byte after the final brace is replaced by a newline in the log. It is read only when the
    // loop stopped at the total, not at the end of the output.
    if (reached && conv.get() != EOF) log_byte('\n');
    copy_rest(conv);
    if (!conv.wait()) tool_failed("mpeg audio encoding");
    // Overwrites both progress texts with spaces of the same length, so no old characters stay
    // visible.
    std::string src = blanks(engine_progress.srcprogress);
    set_srcprogress(src.c_str());
    std::string cp = blanks(engine_progress.convprogress);
    set_convprogress(cp.c_str());
}

void multiplex() {
    outside_program mux;
    std::string video = mp.name + "-video", audio = mp.name + "-audio";
    start(mux, {"kavrelsystem_encode", "-o", mp.name, video, "0", audio, "0"});
    set_srcprogress(printed("%s-video, %s-audio", mp.name.c_str(), mp.name.c_str()).c_str());
    static const char cycle[] = "/|\\-";
    int turn = 0;
    for (int ch; (ch = mux.get()) != EOF;) {
        // Each carriage return marks one progress update: it becomes a newline in the log and
        // turns the spinner one step.
        if (ch != '\r') {
            log_byte(ch);
            continue;
        }
        log_byte('\n');
        set_convprogress(printed("%s %c", mp.name.c_str(), cycle[turn++ % 4]).c_str());
    }
    if (!mux.wait()) tool_failed("mpeg multiplexing");
}

// Reads the sample rate from the WAV file's "fmt " chunk.
void read_wav_rate() {
    FILE* f = std::fopen(mp.wavname.c_str(), "rb");
    if (f == nullptr) {
        libgrab_syserror(errno, ("open " + mp.wavname).c_str());
        return;
    }
    const char* want = "fmt ";
    int matched = 0;
    unsigned char b[12];
    bool ok = false;
    for (int ch; (ch = std::getc(f)) != EOF;) {
        // On a mismatch an 'f' may itself begin the word, so it counts as one match: "ffmt " is
        // still found.
        matched = ch == want[matched] ? matched + 1 : (ch == 'f' ? 1 : 0);
        if (matched == 4) {
            ok = std::fread(b, 1, 12, f) == 12;
            break;
        }
    }
    // Taken before fclose can change errno. A file that ends early or has no such chunk sets no
    // stream error and is reported as EIO.
    int err = std::ferror(f) ? errno : EIO;
    std::fclose(f);
    if (!ok) {
        libgrab_syserror(err, ("read " + mp.wavname).c_str());
        return;
    }
    // The rate is stored low byte first at offset 8, after the chunk length, format tag and
    // channel count. Bytes 68, 172, 0, 0 give 68 + 172 * 256 = 44100.
    mp.wav_rate =
        int(uint32_t(b[8]) | uint32_t(b[9]) << 8 | uint32_t(b[10]) << 16 | uint32_t(b[11]) << 24);
}

std::string temp_base() {
    if (!mp.private_dir.empty()) return mp.private_dir;
    const char* t = std::getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

void write_parameter_file() {
    // ntsc overrides both options, and the new values stay in the state after the run.
    if (mp.ntsc) {
        mp.gopsize = 15;
        mp.framerate = 5;
    }
    std::string name = temp_base() + "/kavrelparXXXXXX";
    // mkstemp writes the chosen name over the X characters, so it needs a writable array with its
    // own terminator.
    std::vector<char> tmpl(name.begin(), name.end());
    tmpl.push_back('\0');
    int fd = mkstemp(tmpl.data());
    if (fd < 0) {
        libgrab_syserror(errno, ("open " + name).c_str());
        return;
    }
    // Stored as soon as the file exists, so that cleanup can delete it if a later step fails.
    mp.parname = tmpl.data();
    FILE* f = fdopen(fd, "w");
    if (f == nullptr) {
        close(fd);
        libgrab_syserror(errno, ("open " + mp.parname).c_str());
        return;
    }
    time_t now = std::time(nullptr);
    char when[64];
    ctime_r(&now, when);
    // Cuts the four characters of ".yuv", the ending mpeg_option demands of a name when it is set.
    std::string pattern = mp.tmpname.substr(0, mp.tmpname.size() - 4);
    std::fprintf(f, "Created by kavrelgrab 0.15.2 [1999-03-16] on %s", when);
    // Values are told apart by their line alone, so the order and number of lines must stay as
    // they are. Type 1 writes 2 - 1 = 1 and type 2 writes 0.
    std::fprintf(f, "%s\n-\n-\n-\n/dev/null\n1\n%i\n%i\n00:00:00:00\n%i\n3\n%i\n1\n%i\n%i\n1\n%i\n",
                 pattern.c_str(), mp.last - mp.first + 1, mp.first, mp.gopsize, 2 - mp.type,
                 mp.width, mp.height, mp.framerate);
    std::fprintf(f, "%i000.0\n112\n0\n0\n4\n8\n0\n1\n%i\n5\n5\n5\n%i\n%i\n0\n0\n0 0 0\n0 0 0\n",
                 mp.bitrate, mp.ntsc + 1, mp.width, mp.height);
    std::fprintf(f, "1 1 1\n%s\n1 1 1\n", mp.type == 2 ? "1 0 0" : "0 0 0");
    for (int k = 40; k <= 50; ++k)
        std::fputs("0\n", f);
    std::fputs("2 2 11 11\n1 1 3 3\n1 1 7 7\n1 1 7 7\n1 1 3 3\n", f);
    // Asked before fclose, which ends the stream; fclose can fail too, when the last buffered text
    // is written out.
    bool failed = std::ferror(f) != 0;
    if (std::fclose(f) != 0 || failed)
        libgrab_syserror(errno ? errno : EIO, ("close " + mp.parname).c_str());
}

// Removes what a run left; the private frame directory goes with it.
void cleanup() {
    if (mp.running) {
        if (!mp.parname.empty()) unlink(mp.parname.c_str());
        mp.parname.clear();
        // Covers the whole window, with one number to spare above. After frames 0 to 24, n is 25
        // and the loop goes from 26 down to 14, the oldest frame encode_video did not remove.
        for (int k = mp.n + 1; k >= mp.n - 11; --k)
            libgrab_mpeg_remove_frame(k);
        unlink((mp.name + "-audio").c_str());
        unlink((mp.name + "-video").c_str());
        mp.running = false;
    }
    if (!mp.private_dir.empty()) {
        // rmdir takes only an empty directory, so the files have to go first.
        rmdir(mp.private_dir.c_str());
        mp.private_dir.clear();
    }
}

// The child-ended signal has its default handling for the hand-off, so
// that each program's exit status reaches us (ignoring it, as the hand-off
// once did, makes a failed program look like one that worked); the host's
// handling is given back after.
struct sigchld_default {
    struct sigaction old {};
    bool saved = false;
    sigchld_default() {
        struct sigaction sa {};
        sa.sa_handler = SIG_DFL;
        sigemptyset(&sa.sa_mask);
        if (sigaction(SIGCHLD, &sa, &old) == 0) saved = true;
    }
    ~sigchld_default() {
        if (saved) sigaction(SIGCHLD, &old, nullptr);
    }
};

struct log_file {
    ~log_file() {
        if (mp.log) std::fclose(mp.log);
        mp.log = nullptr;
    }
};

// Runs the whole hand-off. The two guard objects close the log and restore the signal handling on
// every way out; each program object lives inside its own step and has ended before that.
void encode() {
    log_file closes_log;
    mp.log = std::fopen(mp.logname.c_str(), "w");
    if (mp.log == nullptr) return libgrab_syserror(errno, ("open " + mp.logname).c_str());
    sigchld_default sigchld;
    tool_line.clear();
    tool_reason.clear();
    // Set together with running, so that a cleanup after an early error counts from this run's
    // frames, not from an earlier run's.
    mp.n = mp.first;
    mp.running = true;
    if (mp.first < 0) return libgrab_error("%s error: start frame must be >= 0", pfx());
    if (mp.last < 1) return libgrab_error("%s error: mpeg output needs -l option", pfx());
    // Frames 0 to 24 are the shortest run accepted, 25 in all: one full second of sound, and more
    // than the ten frames made ahead.
    if (mp.last - mp.first < 24) return libgrab_error("%s error: frame total must be > 24", pfx());
    if (mp.sound && mp.audio_rate == 0)
        return libgrab_error("%s error: audio bitrate must be > 0 with sound", pfx());
    if (!mp.name.empty() && mp.name.back() == '/') mp.name += "output.mpg";
    if (mp.sound) {
        read_wav_rate();
        // The sound starts where the picture does: first frame 50 at 44100 Hz skips 50 * 44100 /
        // 25 = 88200 samples, two seconds.
        mp.skip = mp.audio_skip >= 0 ? mp.audio_skip : int(long(mp.first) * mp.wav_rate / 25);
    }
    write_parameter_file();
    if (mp.sound) {
        encode_audio();
        if (mp.lowdisk) unlink(mp.wavname.c_str());
    }
    encode_video();
    if (mp.sound) multiplex();
    cleanup();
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
    try {
        encode();
    } catch (...) {
        // By now the stack is unwound and the running program stopped, so it no longer writes the
        // files removed here.
        cleanup();
        throw;
    }
}

void mpeg_cleanup() {
    cleanup();
}

void mpeg_exit() {
    cleanup();
}

void mpeg_use_private_dir(const std::string& dir) {
    mp.private_dir = dir;
}
