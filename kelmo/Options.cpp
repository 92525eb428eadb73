// Option scan of the generator's command line.
#include "Options.h"

namespace kelmo {

// Holds the command line's message texts and scans its arguments into an Options value, in the
// style of getopts. Nothing is printed here: unknown letters are only collected, and the caller
// decides what to show.
const char* const usageText = "usage: Kelmo [ options ]\n"
                              "options:\n"
                              "[ -f < Filename > ]\n"
                              "  Filename contains a list of probe values\n"
                              "[ -h ]\n"
                              "  show this message\n"
                              "[ -m < secure | standard > ]\n"
                              "  choose modeline mode\n";

const char* const wrongOptionText = "Kelmo: wrong option specifier\n";

// Takes a copy because grouped letters are scanned by rewriting the current argument: for "-hm
// secure", h is noted, the argument becomes "-m", and the next pass takes "secure" as its value.
// Each pass moves on or shortens an argument, so the scan ends.
Options parseOptions(std::vector<std::string> args) {
    Options opts;
    size_t i = 0;
    while (i < args.size()) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') break;
        char letter = arg[1];
        std::string tail = arg.substr(2);
        if (letter == 'm' || letter == 'f') {
            auto& slot = letter == 'm' ? opts.opt_m : opts.opt_f;
            ++i;
            std::string value;
            if (!tail.empty()) {
                value = tail;
            } else if (i < args.size()) {
                value = args[i++];
            } else {
                // This also clears an earlier value: "-m secure -m" leaves opt_m absent.
                slot.reset(); // no value left: absent, and the scan ends
                break;
            }
            if (value.empty())
                slot.reset(); // an empty value is no value
            else
                slot = value;
            continue;
        }
        if (letter == 'h')
            opts.opt_h = true;
        else
            opts.unknown.push_back(letter);
        if (tail.empty())
            ++i;
        else
            args[i] = "-" + tail; // letters written together are taken one by one
    }
    return opts;
}

} // namespace kelmo
