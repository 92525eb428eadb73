// Turns kavrelconvert's options into engine options and chooses the display.
#include "parse_args.h"

#include "libgrab.h"
#include "status_display.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The engine checks each value; an option without an engine option of its
// own is handled below.
struct OptionRow {
    char letter;
    const char* engine_name;
    const char* fixed_value; // for flags; nullptr takes the argument
};

// Each letter here must also stand in parse_args' getopt string: with a colon when fixed_value is
// nullptr, without one when it is set. The letters s, f, d and h have no row because parse_args
// handles them before the lookup.
constexpr OptionRow option_table[] = {
    {'N', "norm", nullptr},           {'m', "msleep", nullptr},     {'W', "height", nullptr},
    {'w', "width", nullptr},          {'x', "first_conv", nullptr}, {'b', "video_bitrate", nullptr},
    {'B', "audio_bitrate", nullptr},  {'r', "lowdisk", "1"},        {'c', "conv_log", nullptr},
    {'i', "input_file_fmt", nullptr}, {'q', "quality", nullptr},    {'l', "limit", nullptr},
    {'g', "grablog", nullptr},        {'F', "soundfile", nullptr},  {'D', "sounddevice", nullptr},
    {'o', "conv_file_fmt", nullptr},  {'t', "do_trace", "1"},       {'y', "do_sync", "1"},
    {'Q', "do_sound", "0"},
};

// Answers nullptr for a letter without a row, which parse_args then skips.
const OptionRow* row_of(int letter) {
    for (const OptionRow& row : option_table)
        if (row.letter == letter) return &row;
    return nullptr;
}

// "-s method:name" names the transport before the first colon; without a
// colon only the name is set.
void configure_place(const char* argument, const char* transport_option, const char* name_option) {
    // Only the first colon splits: "file:a:b" gives the method "file" and the name "a:b". A name
    // that itself contains a colon therefore needs its method written in front.
    const char* colon = std::strchr(argument, ':');
    if (colon == nullptr) {
        libgrab_configure(name_option, argument);
        return;
    }
    std::string method(argument, static_cast<std::size_t>(colon - argument));
    libgrab_configure(transport_option, method.c_str());
    libgrab_configure(name_option, colon + 1);
}

// An error raised on this thread is acted on by the worker, which ends the
// process; nothing more may happen here meanwhile.
[[noreturn]] void await_engine_end() {
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Accepts exactly one of the three letters; an empty or longer argument such as "cq" falls through
// to the error. It only sets the pointer, so with several -d options the last one counts, and main
// calls init on the result after all options are read.
void choose_display(const char* argument) {
    const StatusDisplay* chosen = nullptr;
    if (std::strlen(argument) == 1) {
        switch (argument[0]) {
        case 'c':
            chosen = &curses_display;
            break;
        case 'd':
            chosen = &dumb_display;
            break;
        case 'q':
            chosen = &quiet_display;
            break;
        }
    }
    if (chosen != nullptr) {
        status_display = chosen;
        return;
    }
    // engine_prefix already holds argv[0], since main fills it before parsing. The text must be
    // set before the error is raised, because the exit handler prints engine_error_text once the
    // worker ends the process.
    std::string text = std::string(engine_prefix) + " error: invalid argument \"-d " + argument +
                       "\" - display type must be one of c,d,q";
    libgrab_set_error_text(text.c_str());
    libgrab_raise_error();
    await_engine_end();
}

// The help is split in three because this part and the middle one each end in "available:", and
// print_help puts a list obtained from the engine on the line after it.
const char* const help_head[] = {
    "kavrelconvert 0.15.2 [1999-03-16]",
    "kavrelconvert, the frame sequence converter of the Zarn video tools",
    "It is delivered with the Zarn distribution tools.",
    "",
    "Options:",
    "-g [logname]     : file name of grab log, any options present in",
    "                   it will override preceding options",
    "                   if missing, you MUST specify -i and (for raw input) -w",
    "-t               : trace, allow gaps in file numbers as created by",
    "                   kavrelgrab -t, you MUST specify -l as well",
    "-w [32-768]      : width, default = 640 (height=480)",
    "                   height is fixed at (3/4 * width)",
    "-o [format]      : output file format, default = first, available:",
};

const char* const help_middle[] = {
    "-i [format]      : input file format, default = pmm, available:",
};

const char* const help_tail[] = {
    "-q [1-200]       : image quality, default = 75, values > 100 select better",
    "                   algorithm, currently used by jpg and pmm",
    "-l [1-?]         : limit, exit after <limit> pictures.",
    "-s [URL]         : filename for input picture(s)",
    "-f [URL]         : filename for output picture(s)",
    "                   if it ends with '/', a default filename is appended",
    "                   otherwise use %04d (or similar) for numbering",
    "                   currently supported methods: file: (default) and",
    "                   net: (use server address as name), and",
    "                   webcam: (like file:, plus some help files)",
    "-m [sleeptime]   : sleep time in msec between frames, useful for X output",
    "-d [c | d | q]   : display type (curses/dumb/quiet), default = curses",
    "-h               : this help screen.",
    "",
    "",
    "MPEG options:",
    "-x [0-?]         : exclude first n frames, sound is synchronized accordingly",
    "-Q               : quiet, don't convert sound",
    "-b [bitrate]     : video bitrate * 1000, default = 1152",
    "-B [bitrate]     : audio bitrate * 1000, default = 128",
    "-F [filename]    : audio WAV filename",
    "-c [filename]    : conversion log, set this if you experience problems",
    "-r               : remove any used input files, DANGEROUS",
    "-N [normname]    : video norm, available: PAL, NTSC, SECAM",
};

// The array length is deduced from the argument, so the tables need no end marker and lines can be
// added freely.
template <std::size_t N> void print_lines(std::FILE* out, const char* const (&lines)[N]) {
    for (const char* line : lines)
        std::fprintf(out, "%s\n", line);
}

// The buffer has the engine's own text size, LIBGRAB_TEXT; the answer is printed as it comes,
// followed by a newline.
void print_list(std::FILE* out, const char* option) {
    char answer[LIBGRAB_TEXT];
    libgrab_inquire(option, answer);
    std::fprintf(out, "%s\n", answer);
}

} // namespace

// Asks the engine for its format lists, so libgrab_init must have run, as main ensures. The flush
// puts the help out before the exit handler writes its line to stderr.
void print_help(std::FILE* out) {
    print_lines(out, help_head);
    print_list(out, "conv_file_fmt list");
    print_lines(out, help_middle);
    print_list(out, "input_file_fmt list");
    print_lines(out, help_tail);
    std::fflush(out);
}

// Applies the options in command-line order, so a repeated option is configured again with its
// later value. Help and unknown options end the process here, before main initialises a display;
// -h prints to stdout with status 0, an unknown option to stderr with status 1.
void parse_args(int argc, char** argv) {
    bool height_given = false;
    int c;
    while ((c = getopt(argc, argv, "N:m:W:w:x:b:B:rc:s:i:q:l:f:g:F:D:o:tyQd:h")) != -1) {
        if (c == 'h') {
            print_help(stdout);
            std::exit(0);
        }
        if (c == '?') {
            print_help(stderr);
            std::exit(1);
        }
        if (c == 's') {
            configure_place(optarg, "input_transport", "inputname");
            continue;
        }
        if (c == 'f') {
            configure_place(optarg, "conv_transport", "convname");
            continue;
        }
        if (c == 'd') {
            choose_display(optarg);
            continue;
        }
        const OptionRow* row = row_of(c);
        if (row == nullptr) continue;
        if (c == 'W') height_given = true;
        // A flag passes its fixed value, so -r sets "lowdisk" to "1"; other options pass optarg,
        // which getopt guarantees for letters followed by a colon.
        libgrab_configure(row->engine_name, row->fixed_value ? row->fixed_value : optarg);
    }
    // An explicit -W stands, whatever the width; otherwise the height is derived once all options
    // are in, so the position of -w does not matter.
    if (height_given) return;
    char width[LIBGRAB_TEXT];
    // Asked of the engine rather than remembered from -w, so a width is found even when that
    // option was not given.
    libgrab_inquire("width", width);
    char height[32];
    // Multiplies before dividing, since 3 / 4 alone would be 0 in integers: 640 gives 1920 / 4 =
    // 480. The result is rounded down, so 50 gives 37, and a width text without leading digits
    // gives 0.
    std::snprintf(height, sizeof height, "%ld", std::strtol(width, nullptr, 10) * 3 / 4);
    libgrab_configure("height", height);
}
