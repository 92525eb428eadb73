// The set-up program: no shell sees the device name, so a name with blanks or
// shell characters reaches tvprep as one word.
#include "tvprep.h"

#include <QtGlobal>
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

// Builds the argument words and runs the program as a child, waiting for its end. The words from
// the first function become the child's argument array in the second, and the outcome only tells
// the caller what happened: a failure is warned about, not thrown.
extern char** environ;

std::vector<std::string> tvprepArguments(const std::string& device, int bpp, int shift) {
    std::vector<std::string> args{"-q", "-l", device};
    if (bpp != 0) {
        args.emplace_back("-b");
        args.push_back(std::to_string(bpp));
    }
    if (shift != 0) {
        args.emplace_back("-s");
        args.push_back(std::to_string(shift));
    }
    return args;
}

TvprepOutcome runTvprep(const std::vector<std::string>& args, const char* program) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The array holds pointers into args and must end in a null pointer.
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv.data(), environ) != 0) {
        qWarning("ravtel: could'nt start tvprep!\n");
        return TvprepOutcome::NotStarted;
    }
    int status = 0;
    pid_t r;
    // A signal can interrupt the wait, which is then repeated so that the child is still
    // collected.
    do {
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        qWarning("ravtel: tvprep had some trouble, trying to continue anyway.\n");
        return TvprepOutcome::Trouble;
    }
    return TvprepOutcome::Ran;
}
