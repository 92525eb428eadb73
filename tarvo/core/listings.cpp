// Directory listings (see listings.h).
#include "listings.h"

#include "child_signal.h"
#include "control_conn.h"
#include "data_port.h"
#include "diag_log.h"
#include "local_files.h"
#include "pane.h"
#include "prefs.h"
#include "remote_cmds.h"
#include "server_types.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvo {

namespace {

// Produces directory listings, locally from readdir or /bin/ls and remotely from NLST or LIST over
// a data connection. The remote lists choose a command by system and server, run it through
// remote_dir_list, which falls back to simpler commands when the server refuses or sends nothing,
// and then clean the result for the same system and server. ListingReader turns the blocks read
// from ls or the server into lines. The helpers that find the name in a long line let
// walk_entry_kind tell links from directories by the listing. Output arrays are written only when
// a list method returns 0.
int by_bytes(const std::string& a, const std::string& b) {
    return a.compare(b);
}

bool is_total_line(const std::string& line) {
    // "total %d" as sscanf reads it: the word, blanks, then a number.
    if (!line.starts_with("total")) return false;
    size_t i = 5;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
        ++i;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
    return i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]));
}

// The blank before the dots keeps a name such as "notes." from matching.
bool is_dot_line(const std::string& line) {
    return line.ends_with(" .") || line.ends_with(" ..");
}

// The 45x replies are the ones remote_dir_list may retry; another 4xx reply, such as 425, ends the
// listing.
bool transient(int code) {
    return code >= 450 && code <= 459;
}

// An empty range is no number, which makes is_time_or_year refuse "12:" and ":30". The caller
// keeps `to` within the string.
bool all_digits(const std::string& s, size_t from, size_t to) {
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

bool is_month(const std::string& t) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (const char* m : months)
        if (t == m) return true;
    return false;
}

// Accepts "2023" or "10:45". The part after the first colon must be digits throughout, so
// "10:45:07" is refused.
bool is_time_or_year(const std::string& t) {
    size_t colon = t.find(':');
    if (colon == std::string::npos) return t.size() == 4 && all_digits(t, 0, 4);
    return all_digits(t, 0, colon) && all_digits(t, colon + 1, t.size());
}

// The length test comes first because the others index fixed positions.
bool is_iso_date(const std::string& t) {
    return t.size() == 10 && t[4] == '-' && t[7] == '-' && all_digits(t, 0, 4) &&
           all_digits(t, 5, 7) && all_digits(t, 8, 10);
}

// Where the name of a Unix-style long listing line begins: one blank after
// the time-or-year field ("Mon DD HH:MM" or "YYYY-MM-DD HH:MM"); npos when
// the line has no such date.
size_t long_list_name_start(const std::string& line) {
    struct Token {
        size_t begin, end;
    };
    // Twelve fields are enough to reach the date; the name itself may hold many more words and
    // needs no splitting.
    std::vector<Token> tokens;
    for (size_t i = 0; i < line.size() && tokens.size() < 12;) {
        size_t b = line.find_first_not_of(' ', i);
        if (b == std::string::npos) break;
        size_t e = line.find(' ', b);
        if (e == std::string::npos) e = line.size();
        tokens.push_back({b, e});
        i = e;
    }
    auto text = [&](size_t k) {
        return line.substr(tokens[k].begin, tokens[k].end - tokens[k].begin);
    };
    // The search skips the first three fields, so an owner called "May" in the third is not taken
    // for a month. In "-rw-r--r-- 1 joe staff 120 Jan  5 10:30 a b" the month is field 5 and the
    // time field 7, and the name "a b" starts one blank after the time. The first date wins, so a
    // date inside the name does no harm.
    for (size_t k = 3; k + 1 < tokens.size(); ++k) {
        size_t last = 0;
        if (k + 2 < tokens.size() && is_month(text(k)) && text(k + 1).size() <= 2 &&
            all_digits(line, tokens[k + 1].begin, tokens[k + 1].end) &&
            is_time_or_year(text(k + 2)))
            last = k + 2;
        else if (is_iso_date(text(k)) && is_time_or_year(text(k + 1)))
            last = k + 1;
        // 0 stands for no date, as a real match is at least 4. Just one blank is skipped, which
        // keeps the leading blanks of a name.
        if (last && tokens[last].end + 1 < line.size()) return tokens[last].end + 1;
    }
    return std::string::npos;
}

} // namespace

// The unfinished line is kept between calls, so blocks may break anywhere: "a\r\nb" followed by
// "c\n" gives "a" and "bc".
void ListingReader::feed(const char* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        char c = data[i];
        if (c == '\r') continue;
        if (c == '\n') {
            lines_.push_back(std::move(partial_));
            partial_.clear();
        } else {
            partial_ += c;
        }
    }
}

// The lines are moved out, not copied. Without `finished` a pending piece stays for the next feed.
StringArray ListingReader::take(bool finished) {
    if (finished && !partial_.empty()) {
        lines_.push_back(std::move(partial_));
        partial_.clear();
    }
    return std::move(lines_);
}

int local_short_list(const std::string& directory, StringArray* out, bool symbols) {
    DIR* d = ::opendir(directory.c_str());
    if (!d) {
        // A directory that may not be read is shown as a single marker entry and counts as
        // success; other errors return -1.
        if (errno == EACCES) {
            *out = {".unreadable"};
            return 0;
        }
        return -1;
    }
    // Entering the directory lets lstat take the bare entry names. The process stays there after
    // the return. If chdir fails, the names are listed without symbols.
    bool in_dir = symbols && ::chdir(directory.c_str()) == 0;
    StringArray names;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        // lstat looks at the link itself, so a link to a directory gets "@" and not "/". The
        // execute bits are tested last because directories and links usually carry them too.
        if (in_dir && ::lstat(e->d_name, &st) == 0) {
            if (S_ISDIR(st.st_mode))
                name += '/';
            else if (S_ISLNK(st.st_mode))
                name += '@';
            else if (S_ISSOCK(st.st_mode))
                name += '=';
            else if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
                name += '*';
        }
        names.push_back(std::move(name));
    }
    ::closedir(d);
    sort_strings(names, names.size(), by_bytes);
    *out = std::move(names);
    return 0;
}

int local_long_list(const std::string& directory, StringArray* out) {
    // Lives until the return, so it spans both the fork and the waitpid; the child lets go of it
    // before ls starts.
    HeldChildSignal held;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) < 0) return -1;
    const char* options = pref_int(PREF_Sort_Long_Lists_By_Date) ? "-galt" : "-gal";
    // The directory is one argument of ls; no shell sees it.
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    // The pipe ends close on exec, while the copy on descriptor 1 stays open for ls. The "--"
    // keeps a directory whose name begins with "-" from being read as an option. _exit is reached
    // only when exec fails, and leaves without running the parent's exit handlers or flushing its
    // copied buffers.
    if (pid == 0) {
        held.release_in_child();
        ::dup2(fds[1], 1);
        ::execl("/bin/ls", "ls", options, "--", directory.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    Fd in(fds[0]);
    ListingReader reader;
    char buf[65536];
    bool failed = false;
    // Reading ends when no writer is left, which is why the parent closed its own write end above;
    // with it open the loop would wait for ever.
    for (;;) {
        ssize_t n = sys_read(in.get(), buf, sizeof buf);
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0) break;
        reader.feed(buf, static_cast<size_t>(n));
    }
    int status = 0;
    // An interrupted wait is repeated, so that the child is reaped before any return.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (failed) return -1;
    StringArray lines = reader.take(true);
    clean_long_listing(lines);
    *out = std::move(lines);
    return 0;
}

// The F option asks the server to mark types, so it is sent only when symbols are wanted. An NT
// server without symbols gets a bare NLST, a UNIX one still "NLST -a" for the dot names.
std::string short_list_command(int system, int server, bool symbols) {
    if (symbols && (system == SYS_UNIX || system == SYS_NT || server == SRV_MAC_FTPD))
        return "NLST -aF";
    if (system == SYS_UNIX) return "NLST -a";
    return "NLST";
}

std::string long_list_command(int system, bool by_date) {
    // Servers of today answer NLST with bare names whatever its options, so
    // a UNIX long listing asks LIST for them.
    if (system == SYS_UNIX) return by_date ? "LIST -alt" : "LIST -al";
    if (system == SYS_NT && by_date) return "NLST -galtr";
    return "LIST";
}

// The names are changed before they are compared and sorted: "B" and "a" from a VMS server become
// "b" and "a", and only then does the byte order put "a" first.
void clean_short_listing(int system, int server, bool symbols, StringArray& names) {
    if (server == SRV_VMS_3_0)
        for (auto& n : names)
            for (auto& c : n)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!symbols &&
        (server == SRV_MAC_VERSATERM || server == SRV_MAC_NCSATELNET || server == SRV_DOS_WINQVT))
        for (auto& n : names)
            if (n.ends_with('/')) n.pop_back();
    // With symbols the directory's own entries arrive marked, as "./" and "../", so those are the
    // forms to drop.
    if (system != SYS_VMS) {
        const char* dot = symbols ? "./" : ".";
        const char* dotdot = symbols ? "../" : "..";
        std::erase_if(names, [&](const std::string& n) { return n == dot || n == dotdot; });
    }
    sort_strings(names, names.size(), by_bytes);
}

void clean_long_listing(StringArray& lines) {
    // An entry line starts with its mode letters, so the total test, made at the start of the
    // line, does not hit a file named "total 5".
    std::erase_if(lines, [](const std::string& l) { return is_total_line(l) || is_dot_line(l); });
}

// Sends `asked` and, as the server's answers require, up to two simpler commands. For "NLST -a"
// these are "NLST" and then "NLST ."; for "LIST -al" only "LIST". Each change moves forward in
// that order and the retries are bounded, so the loop ends. Returns 0, also for an empty
// directory, or a negative code with `out` untouched.
int remote_dir_list(int index, const std::string& directory, const std::string& asked,
                    StringArray* out) {
    std::string command = asked;
    std::string word = command.substr(0, command.find(' '));
    if (word != "NLST" && word != "LIST") return R_FAIL;
    // Some servers take an option for a path: "NLST -a" then lists nothing
    // and a bare NLST may be refused.  Only "NLST ." tells an empty
    // directory from that.
    const std::string dot = word + " .";
    // A caller that asks for a bare NLST gets no "NLST ." step: an empty answer is then taken as
    // an empty directory at once.
    const bool may_ask_dot = word == "NLST" && asked != word;
    auto empty = [&] {
        if (command == dot) append_to_log("*** Directory list came back empty.\n");
        out->clear();
        return 0;
    };
    const int seconds = reply_time();
    const bool quiet = diagnostics_level() <= DIAG_NORMAL;
    // Counted over the whole call, not per command, so falling back to another command grants no
    // new retries.
    int retries = 0;
    auto may_retry = [&](int code) {
        if (!transient(code) || retries >= pref_int(PREF_Max_Ftp_Retries)) return false;
        ++retries;
        if (diagnostics_level() >= DIAG_VERBOSE)
            append_to_log("*** Directory list failed.  Will retry.\n");
        return true;
    };
    // Each pass changes directory and opens a data port anew, since a data connection carries one
    // listing.
    for (;;) {
        int r = change_remote_dir(index, directory, false, true);
        if (r < 0) return r;
        int listener = open_data_port(index);
        if (listener < 0) return listener;
        Fd l(listener);
        r = send_ftp_command(index, command);
        if (r < 0) return r;
        char reply[REPLY_SIZE];
        int code = 0;
        // r is the class of the reply, its first digit, or a negative code; `code` takes all three
        // digits.
        r = get_ftp_reply(index, reply, sizeof reply, &code, seconds, false);
        if (r == 1) {
            Fd data(accept_data_connection(index, l.release(), false));
            if (!data) return R_FAIL;
            ListingReader reader;
            char buf[65536];
            for (;;) {
                ssize_t n = read_connection(index, data.get(), buf, sizeof buf, seconds, false);
                // The abort is followed by draining the data still on its way, then by reading up
                // to two replies, one for the broken transfer and one for the abort. A reply left
                // unread would be taken as the answer to the next command. The listing fails even
                // when the abort goes well.
                if (n == R_TIMEOUT) {
                    send_urgent_abort(index);
                    while (read_connection(index, data.get(), buf, sizeof buf, 10, false) > 0) {
                    }
                    data.reset();
                    int a = get_ftp_reply(index, reply, sizeof reply, &code, 15, false);
                    if (a > 0) a = get_ftp_reply(index, reply, sizeof reply, &code, 5, false);
                    if (a == R_TIMEOUT) log_timeout(index);
                    return a == R_LOST ? R_LOST : R_FAIL;
                }
                if (n < 0) return R_FAIL;
                if (n == 0) break;
                reader.feed(buf, static_cast<size_t>(n));
            }
            data.reset();
            StringArray lines = reader.take(true);
            if (diagnostics_level() == DIAG_DEBUG)
                for (const auto& line : lines)
                    append_to_log(line + "\n");
            // The lines count only once the closing reply is a 2xx; a listing cut short by the
            // server is thrown away even though its lines arrived.
            r = get_ftp_reply(index, reply, sizeof reply, &code, seconds, false);
            // Success without a line may mean that "-a" was taken for a path, so "NLST -a" goes
            // straight to "NLST ." here, past the bare command.
            if (r == 2 && lines.empty() && may_ask_dot && command != dot) {
                command = dot;
                continue;
            }
            if (r == 2 && lines.empty()) return empty();
            if (r == 2) {
                *out = std::move(lines);
                return 0;
            }
            if (r == R_LOST) return R_LOST;
            if (r == 4 && may_retry(code)) continue;
            if (r == R_TIMEOUT) return (log_timeout(index), R_FAIL);
            if (r > 0 && quiet) log_reply(index, reply);
            return R_FAIL;
        }
        if (r == 4) {
            if (may_retry(code)) continue;
            if (quiet) log_reply(index, reply);
            return R_FAIL;
        }
        if (r == 5) {
            bool bare = command == word;
            // Traced for "NLST -a": 550 leads to "NLST", another 550 to "NLST .", and a third is
            // reported as an empty directory. 500 counts only for the bare NLST that can still go
            // on to "NLST ."; for the other commands it is a failure.
            if (code == 550 || code == 501 || (code == 500 && bare && may_ask_dot)) {
                // Some servers take an option for a path and refuse it; only
                // the bare command tells an empty directory from that.
                if (command == asked && !bare) {
                    command = word;
                    continue;
                }
                if (bare && may_ask_dot) {
                    command = dot;
                    continue;
                }
                return empty();
            }
            if (quiet) log_reply(index, reply);
            return R_FAIL;
        }
        if (r == R_LOST) return R_LOST;
        if (r == R_TIMEOUT) return (log_timeout(index), R_FAIL);
        if (r > 0 && quiet) log_reply(index, reply);
        return R_FAIL;
    }
}

// The same system and server must choose both the command and the cleaning, because the cleaning
// expects the symbols which that command asks for.
int remote_short_list(int index, const std::string& directory, StringArray* out, bool symbols) {
    const PaneRecord& p = pane(index);
    StringArray names;
    int r =
        remote_dir_list(index, directory, short_list_command(p.system, p.server, symbols), &names);
    if (r != 0) return r;
    clean_short_listing(p.system, p.server, symbols, names);
    *out = std::move(names);
    return 0;
}

int remote_long_list(int index, const std::string& directory, StringArray* out) {
    const PaneRecord& p = pane(index);
    StringArray lines;
    int r = remote_dir_list(index, directory,
                            long_list_command(p.system, pref_int(PREF_Sort_Long_Lists_By_Date)),
                            &lines);
    if (r != 0) return r;
    // The total and dot lines belong to the Unix form of listing; lines from other systems are
    // passed on as they came.
    if (p.system == SYS_UNIX) clean_long_listing(lines);
    *out = std::move(lines);
    return 0;
}

// Takes off one character at most: "bin/" becomes "bin". The three servers named below are those
// whose slashes clean_short_listing leaves on while symbols are shown.
void strip_type_symbol(int system, int server, std::string& name) {
    if (!pref_int(PREF_Symbols_On_Dir_Entries) || name.empty()) return;
    char last = name.back();
    if (system == SYS_UNIX) {
        if (last == '*' || last == '/' || last == '=' || last == '@') name.pop_back();
    } else if (last == '/' && (server == SRV_MAC_VERSATERM || server == SRV_MAC_NCSATELNET ||
                               server == SRV_DOS_WINQVT)) {
        name.pop_back();
    }
}

// The name must match the rest of the line byte for byte, so callers pass it without its type
// symbol. Lines that start with another letter, such as headings, are skipped.
char long_list_type(const StringArray& lines, const std::string& name) {
    static const std::string kinds = "-dlbcpsDn";
    for (const auto& line : lines) {
        if (line.empty() || kinds.find(line[0]) == std::string::npos) continue;
        size_t start = long_list_name_start(line);
        if (start == std::string::npos) continue;
        std::string_view rest(line);
        rest.remove_prefix(start);
        if (rest == name) return line[0];
        // A link's line goes on with its target; the name is known, so an
        // arrow inside a name does not mislead.
        if (line[0] == 'l' && rest.size() > name.size() && rest.starts_with(name) &&
            rest.substr(name.size()).starts_with(" -> "))
            return 'l';
    }
    return 0;
}

int walk_entry_kind(int index, WalkListing& listing, const std::string& parent,
                    const std::string& full, const std::string& name) {
    const PaneRecord& p = pane(index);
    if (p.host_kind != HOST_REMOTE) {
        struct stat st;
        if (::lstat(full.c_str(), &st) != 0) return WALK_OTHER;
        if (S_ISLNK(st.st_mode)) return WALK_LINK;
        return S_ISDIR(st.st_mode) ? WALK_DIRECTORY : WALK_OTHER;
    }
    if (p.system == SYS_UNIX || p.system == SYS_NT) {
        // Marked as read before the attempt, so a listing that fails is not requested again for
        // every entry of the directory. The caller must use a fresh WalkListing for each parent,
        // as nothing here checks which directory the lines came from.
        if (!listing.read) {
            listing.read = true;
            StringArray lines;
            int r = remote_long_list(index, parent, &lines);
            if (r == R_LOST) return R_LOST;
            if (r == 0) listing.lines = std::move(lines);
        }
        char type = long_list_type(listing.lines, name);
        if (type == 'l') return WALK_LINK;
        if (type) return type == 'd' ? WALK_DIRECTORY : WALK_OTHER;
        // A listing that names other entries but not this one leaves it a
        // file: a refused DELE costs less than a walk through a link.
        for (const auto& line : listing.lines)
            if (!line.empty() && long_list_name_start(line) != std::string::npos) return WALK_OTHER;
    }
    // Reached when the system gives no Unix-style listing or none of its lines could be parsed. A
    // directory is then whatever the server lets the client change into.
    int r = change_remote_dir(index, full, true, false);
    if (r == R_LOST) return R_LOST;
    return r == 0 ? WALK_DIRECTORY : WALK_OTHER;
}

bool safe_entry_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The length 4 is needed to include the NUL, which would otherwise end the set. A slash would
    // lead to another directory, and a CR or LF would end the command line on the control
    // connection.
    return name.find_first_of(std::string("/\r\n\0", 4)) == std::string::npos;
}

namespace {

bool utf8_locale() {
    const char* value = nullptr;
    // The first variable that is set and not empty decides, in the order the C library itself
    // uses.
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"})
        if ((value = std::getenv(var)) && *value) break;
    std::string folded;
    // Case and hyphens are dropped, so "en_US.UTF-8" and "en_US.utf8" both match.
    for (const char* c = value ? value : ""; *c; ++c)
        if (*c != '-') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return folded.find("utf8") != std::string::npos;
}

// The code point of the UTF-8 sequence at s[i], or -1 where no well-formed
// sequence starts (a stray, overlong or cut-off one); `length` takes the
// bytes used.
long utf8_at(const std::string& s, size_t i, size_t* length) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned lead = byte(i);
    *length = 1;
    if (lead < 0x80) return lead;
    // The leading one bits of the first byte tell how many bytes follow. A stray continuation byte
    // gets 0 and is refused.
    size_t tail = (lead & 0xE0) == 0xC0   ? 1
                  : (lead & 0xF0) == 0xE0 ? 2
                  : (lead & 0xF8) == 0xF0 ? 3
                                          : 0;
    if (tail == 0 || s.size() - i <= tail) return -1;
    // The mask keeps the payload of the first byte: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    long code = lead & (0x3F >> tail);
    for (size_t k = 1; k <= tail; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return -1;
        code = code << 6 | (byte(i + k) & 0x3F);
    }
    // The smallest code that needs each length, indexed by tail. C1 81 decodes to 0x41, below
    // 0x80, and is refused as overlong.
    static const long shortest[] = {0, 0x80, 0x800, 0x10000};
    if (code < shortest[tail] || code > 0x10FFFF) return -1;
    *length = tail + 1;
    return code;
}

} // namespace

std::string pane_display_text(const std::string& bytes) {
    if (!utf8_locale()) return bytes;
    std::string shown;
    shown.reserve(bytes.size());
    // utf8_at sets `used` to at least 1 even on a bad byte, so the loop moves on and picks up
    // again at the next one.
    for (size_t i = 0, used = 0; i < bytes.size(); i += used) {
        long c = utf8_at(bytes, i, &used);
        // C3 A9 is shown as the single byte E9, E2 82 AC (0x20AC) as one "?". The -1 of a
        // malformed byte fails the lower bound and becomes "?" too.
        bool latin1 = c >= 0x20 && c <= 0xFF && !(c >= 0x7F && c < 0xA0);
        shown += latin1 ? static_cast<char>(c) : '?';
    }
    return shown;
}

} // namespace tarvo
