// kelmo: turns a probe-value file into an X server configuration file.
#include "Config.h"
#include "ModeLineProgram.h"
#include "Options.h"
#include "OutputFile.h"
#include "Sections.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace kelmo;

// Unknown letters are reported but do not stop the run, and -h is tested before the other checks:
// `-xh` names x on stderr, prints the usage and returns 0.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Counts the raw arguments, not the recognised ones. The check on optanz can then tell an
    // empty command line, which runs on the defaults, from one such as `name` or `-x`, which gives
    // the usage and status 1.
    const size_t optanz = args.size();
    Options opts = parseOptions(args);
    for (char c : opts.unknown)
        std::fprintf(stderr, "Unknown option: %c\n", c);
    if (opts.opt_h) {
        std::fputs(usageText, stdout);
        return 0;
    }
    if (!opts.opt_f && !opts.opt_m && optanz > 0) {
        std::fputs(wrongOptionText, stdout);
        std::fputs(usageText, stdout);
        return 1;
    }

    Var var = defaultVar();
    Init init;
    if (opts.opt_f) init.config = *opts.opt_f;
    if (opts.opt_m)
        init.getmode =
            *opts.opt_m == "secure" ? "/usr/X11R6/bin/Tessgard" : "/usr/X11R6/bin/Vorlin";

    // The error number doubles as the exit status, so a missing probe file ends the program with
    // ENOENT.
    if (int err = AssignConfig(var, init)) {
        std::fprintf(stderr, "Kelmo: could not open %s\n", init.config.c_str());
        return err;
    }

    const std::string program = init.getmode;
    // The lambda holds program by reference, so program must outlive the CreateMonitorSection call
    // that uses run.
    ModeLineRunner run = [&](const std::vector<std::string>& a) {
        return runModeLineProgram(program, a);
    };
    std::vector<Pieces> lists;
    lists.push_back(CreateCommentSection(var));
    lists.push_back(CreateFilesSection(var, init));
    lists.push_back(CreateServerFlagsSection(var));
    lists.push_back(CreateModuleSection());
    lists.push_back(CreateXInputSection());
    lists.push_back(CreateKeyboardSection(var));
    lists.push_back(CreatePointerSection(var));
    lists.push_back(CreateMonitorSection(var, init, run));
    lists.push_back(CreateDeviceSection(var)); // sets the driver the Screen builder reads
    lists.push_back(CreateScreenSection(var));

    std::fflush(stdout);
    WriteResult w = writeOutputFile(init.xconfig, lists);
    // error is an errno value, fit for strerror and for the exit status; created picks the verb,
    // telling a failed write from a file that could not be made.
    if (w.error) {
        std::fprintf(stderr, "Kelmo: could not %s %s: %s\n", w.created ? "write" : "create",
                     init.xconfig.c_str(), std::strerror(w.error));
        return w.error;
    }
    return 0;
}
