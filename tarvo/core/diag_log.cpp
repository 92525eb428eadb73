// Diagnostics log line formats (see diag_log.h).
#include "diag_log.h"

#include "prefs.h"
#include "write_all.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvo {

namespace {
// Builds the diagnostics lines and collects them in one process-wide buffer, which an optional
// sink mirrors piece by piece. The log_ functions format a line and pass it to append_to_log,
// which stores it whatever the level; log_timeout checks the level itself. write_log_file saves
// the buffer, not what the sink shows.
std::string log_buffer;
std::function<void(const std::string&)> sink_append;
std::function<void()> sink_clear;
} // namespace

int diagnostics_level() {
    return pref_int(PREF_Diagnostics);
}

const char* pane_tag(int pane) {
    if (pane == 0) return "Left host:  ";
    if (pane == 1) return "Right host: ";
    return "";
}

// Text logged earlier is not replayed to a new sink; log_text still has it.
void set_log_sink(std::function<void(const std::string&)> append, std::function<void()> clear) {
    sink_append = std::move(append);
    sink_clear = std::move(clear);
}

void append_to_log(const std::string& text) {
    log_buffer += text;
    if (sink_append) sink_append(text);
}

const std::string& log_text() {
    return log_buffer;
}

void clear_log_text() {
    log_buffer.clear();
    if (sink_clear) sink_clear();
}

void log_local_error(int pane, const std::string& message) {
    // Saved first because the string work and strerror may change errno; it is restored at the end
    // for the caller.
    int err = errno;
    std::string line = pane_tag(pane);
    line += "(Local) ";
    if (!message.empty()) line += message + " - ";
    const char* text = err ? std::strerror(err) : nullptr;
    char buf[64];
    // ENOENT with the message "open" on pane 0 gives "Left host:  (Local) open - No such file or
    // directory". Zero or an unknown code is logged as a number, such as "errno = 0".
    if (text && std::strncmp(text, "Unknown error", 13) != 0) {
        line += text;
        line += "\n";
    } else {
        std::snprintf(buf, sizeof buf, "errno = %d\n", err);
        line += buf;
    }
    append_to_log(line);
    errno = err;
}

// No line end is added, so the reply has to bring its own.
void log_reply(int pane, const std::string& reply) {
    std::string line = pane_tag(pane);
    if (diagnostics_level() == DIAG_DEBUG) line += "<-- ";
    line += reply;
    append_to_log(line);
}

void log_timeout(int pane) {
    if (diagnostics_level() < DIAG_VERBOSE) return;
    append_to_log(std::string(pane == 0 ? "Left host: " : "Right host: ") +
                  "Timed out waiting for response from remote host.\n");
}

// The match is made anywhere in the text: "quote pass abc" becomes "quote pass", and "CWD
// compass/x" is cut to "CWD compass".
std::string hide_secret(const std::string& command) {
    // Whatever the case the user typed, the argument of PASS or ACCT never
    // reaches the log.
    for (size_t i = 0; i + 4 <= command.size(); ++i) {
        std::string word = command.substr(i, 4);
        for (auto& c : word)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (word == "PASS" || word == "ACCT") return command.substr(0, i + 4);
    }
    return command;
}

void log_command(int pane, const std::string& command) {
    append_to_log(std::string(pane_tag(pane)) + "--> " + hide_secret(command) + "\n");
}

bool write_log_file(const std::string& path) {
    // The log holds server replies and paths: for the user alone, also
    // when an older save left the file readable to others.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::fchmod(fd, 0600) != 0) {
        ::close(fd);
        return false;
    }
    bool ok = write_all(fd, log_buffer.data(), log_buffer.size());
    // Some write errors surface only at close, so a failure here counts as a failed save.
    if (::close(fd) != 0) ok = false;
    return ok;
}

} // namespace tarvo
