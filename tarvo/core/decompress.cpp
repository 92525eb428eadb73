// The decompression table and its child processes.
#include "decompress.h"

#include "child_signal.h"
#include "listings.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvo {

namespace {

// Picks a decompressor by file suffix, runs it as a child process and finds the file it left
// behind. decompress_file drives the rest: decompress_run turns the path into a run, run_program
// executes it, and a listing of the file's directory then yields the result. That last step works
// by elimination, so it relies on the directory holding only the compressed file and its
// expansion.
struct Row {
    const char* suffix;
    const char* program;
};
// The order of the table is the order of the tries.
const Row rows[] = {
    {".Z", "uncompress"}, {".btoa", "atob"},   {".gz", "gunzip"},
    {".z", "gunzip"},     {".uu", "uudecode"},
};

std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string dir_name(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::optional<DecompressRun> decompress_run(const std::string& path) {
    for (const Row& row : rows) {
        std::string suffix = row.suffix;
        // A path that is nothing but the suffix is skipped, as its stem would be empty. Case
        // counts: "a.Z" takes the first row, "a.z" the fourth.
        if (suffix.size() >= path.size() || !path.ends_with(suffix)) continue;
        std::string stem = path.substr(0, path.size() - suffix.size());
        DecompressRun run;
        run.suffix = suffix;
        run.argv = {row.program};
        if (suffix == ".btoa") {
            run.input = path;
            run.output = stem;
        } else if (suffix == ".uu") {
            // The output is named here, so a "begin" line inside the file
            // cannot choose where anything is written.
            run.argv.insert(run.argv.end(), {"-o", stem, path});
        } else {
            run.argv.push_back(path);
        }
        return run;
    }
    return std::nullopt;
}

int run_program(const DecompressRun& run) {
    std::vector<char*> args;
    for (const auto& a : run.argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int in = -1, out = -1;
    if (!run.input.empty() && (in = ::open(run.input.c_str(), O_RDONLY | O_CLOEXEC)) < 0) return -1;
    // O_EXCL makes the run fail before the fork when the output already exists, so this open never
    // overwrites a file.
    if (!run.output.empty() &&
        (out = ::open(run.output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)) < 0) {
        if (in >= 0) ::close(in);
        return -1;
    }
    HeldChildSignal held;
    pid_t pid = ::fork();
    if (pid == 0) {
        held.release_in_child();
        // An ignored SIGPIPE would survive the exec, so the default action is put back first.
        std::signal(SIGPIPE, SIG_DFL);
        if (in >= 0) ::dup2(in, 0);
        if (out >= 0) ::dup2(out, 1);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    int status = -1;
    if (pid > 0) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return pid > 0 ? status : -1;
}

std::optional<std::string> decompress_file(const std::string& path) {
    auto run = decompress_run(path);
    if (!run) return path;
    // A failed exec ends the child with 127, so a missing program also counts as a failed
    // expansion.
    if (run_program(*run) != 0) return std::nullopt;
    std::string dir = dir_name(path);
    StringArray names;
    if (local_short_list(dir, &names, false) != 0 || names.empty()) return std::nullopt;
    // gunzip turns a.gz into a, which leaves one name; atob only reads a.btoa, so there the old
    // name must be passed over below.
    if (names.size() == 1) return dir + "/" + names[0];
    std::string old = base_name(path);
    for (const auto& n : names)
        if (n != old) return dir + "/" + n;
    return std::nullopt;
}

} // namespace tarvo
