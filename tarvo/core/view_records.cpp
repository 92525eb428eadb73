// The view records, the reaping of finished viewers and their start.
#include "view_records.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvo {

namespace {

// The records stay in plain main-program storage. The signal handler reaches them only indirectly,
// through the `finished` slots that `take_finished` drains.
std::vector<ViewRecord> records; // newest first
// Counts down, so built-in ids are negative and cannot collide with process ids. A new record
// keeps 0 until its id is set.
int builtin_counter = 0;

// Children that ended, written by the signal handler and read by the
// clean-up timer; a record list cannot be touched from a handler.
constexpr int FINISHED_SLOTS = 256;
// Zero marks a free slot, which is also the state at program start.
std::atomic<int> finished[FINISHED_SLOTS];

void remove_directory(const std::string& dir) {
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            ::unlink((dir + "/" + e->d_name).c_str());
        }
        ::closedir(d);
    }
    ::rmdir(dir.c_str());
}

void take_finished() {
    for (auto& slot : finished) {
        // The exchange reads and frees the slot in one step, so a pid stored by the handler at
        // that moment is not wiped out by a separate clearing write.
        int pid = slot.exchange(0);
        if (pid <= 0) continue;
        for (auto& r : records)
            if (r.id == pid) r.cleanup = true;
    }
}

} // namespace

// The returned reference is good only until the next insertion or removal, since either shifts the
// vector's elements.
ViewRecord& add_view_record(const std::string& directory) {
    records.insert(records.begin(), ViewRecord{directory, 0, false});
    return records.front();
}

const std::vector<ViewRecord>& view_records() {
    return records;
}

int next_builtin_id() {
    return --builtin_counter;
}

bool has_view_record(int id) {
    for (const auto& r : records)
        if (r.id == id) return true;
    return false;
}

void remove_view_dir(int id) {
    for (auto it = records.begin(); it != records.end(); ++it)
        if (it->id == id) {
            // The name is copied first because erasing destroys the record. The loop must then
            // end, as `it` is no longer valid.
            std::string dir = it->directory;
            records.erase(it);
            remove_directory(dir);
            return;
        }
}

void remove_all_view_dirs() {
    while (!records.empty()) {
        std::string dir = records.front().directory;
        records.erase(records.begin());
        remove_directory(dir);
    }
}

void mark_viewer_done(int pid) {
    for (auto& slot : finished) {
        int empty = 0;
        // The pid is stored only if the slot still holds 0, so an entry not yet collected is never
        // overwritten.
        if (slot.compare_exchange_strong(empty, pid)) return;
    }
}

void reap_children() {
    // The handler can interrupt code that is about to look at errno, and waitpid changes it.
    int saved = errno;
    // Several children ending close together may raise a single SIGCHLD, so one call has to
    // collect them all.
    for (;;) {
        int status;
        pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid < 0 && errno == EINTR) continue;
        // 0 means children remain but none has ended; -1 here means there are none left to wait
        // for.
        if (pid <= 0) break;
        mark_viewer_done(static_cast<int>(pid));
    }
    errno = saved;
}

bool clean_up_view_dirs() {
    take_finished();
    for (size_t i = 0; i < records.size();) {
        if (!records[i].cleanup) {
            ++i;
            continue;
        }
        // After the erase the next record sits at `i`, so the index does not advance.
        std::string dir = records[i].directory;
        records.erase(records.begin() + static_cast<long>(i));
        remove_directory(dir);
    }
    // Only positive ids count, so built-in viewers and records without an id do not keep the timer
    // going.
    for (const auto& r : records)
        if (r.id > 0) return true;
    return false;
}

std::optional<std::vector<std::string>> viewer_argv(const std::string& command,
                                                    const std::string& path) {
    std::vector<std::string> words;
    size_t pos = 0;
    while ((pos = command.find_first_not_of(" \t", pos)) != std::string::npos) {
        size_t end = command.find_first_of(" \t", pos);
        std::string word = command.substr(pos, end == std::string::npos ? end : end - pos);
        // Stepping over the inserted path keeps a "<>" within the path from being replaced again.
        // With "/tmp/a b.gif", the command "xv <>" gives "xv" and "/tmp/a b.gif".
        for (size_t at = 0; (at = word.find("<>", at)) != std::string::npos; at += path.size())
            word.replace(at, 2, path);
        words.push_back(std::move(word));
        if (words.size() >= 50) return std::nullopt;
        pos = end;
    }
    if (words.empty()) return std::nullopt;
    return words;
}

pid_t launch_viewer(const std::vector<std::string>& argv) {
    // These pointers refer to the strings in `argv`, which must stay unchanged until the exec.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::string failure = "\a*** Unable to launch viewer " + argv[0] + ": ";
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    // Ignored signals and the blocked mask survive an exec, so both are reset to give the viewer
    // ordinary signal behaviour.
    std::signal(SIGCHLD, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execvp(args[0], args.data());
    const char* why = std::strerror(errno);
    ssize_t ignored = ::write(2, failure.data(), failure.size());
    ignored = ::write(2, why, std::strlen(why));
    ignored = ::write(2, "\n", 1);
    (void)ignored;
    ::_exit(255);
}

} // namespace tarvo
