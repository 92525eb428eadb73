// Transfer methods (see transfer.h).
#include "transfer.h"

#include "control_conn.h"
#include "diag_log.h"
#include "fatal.h"
#include "local_files.h"
#include "pane.h"
#include "prefs.h"
#include "remote_cmds.h"
#include "remote_path.h"
#include "server_types.h"
#include "write_all.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvo {

namespace {

// Blocks of a transfer step: large enough that system calls no longer set
// the pace on a fast link, small enough that the block stays in the cache
// between its read and its write (four times this is slower again).
constexpr size_t CHUNK = 64 * 1024;
// The local copy keeps its block on the stack, so it needs no buffer in the context.
constexpr size_t LOCAL_CHUNK = 2048;
// One step moves at most this much or runs this long, so Stop stays prompt.
constexpr long long STEP_BYTES = 1 << 20;
constexpr auto STEP_TIME = std::chrono::milliseconds(10);

bool quiet() {
    return diagnostics_level() <= DIAG_NORMAL;
}

// A zero timeout makes this a pure test. A hang-up or socket error counts as ready too, so the
// read that follows meets it; a failing poll counts as not ready.
bool ready_now(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// The clock starts when the object is made, at the top of a step. Callers charge a block after
// moving it, so each step can move at least one. With full 64 KiB blocks the byte limit is reached
// at the 16th.
struct StepBudget {
    std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + STEP_TIME;
    long long bytes = 0;
    bool more(long long added) {
        bytes += added;
        return bytes < STEP_BYTES && std::chrono::steady_clock::now() < end;
    }
};

// A bare name gives "." and an entry of the root gives "/", which a plain cut at the slash would
// turn into an empty string.
std::string dir_of(const std::string& path) {
    size_t s = path.rfind('/');
    if (s == std::string::npos) return ".";
    return s == 0 ? "/" : path.substr(0, s);
}

// A reply read during a transfer: the class, or a negative result.
int reply(int index, int seconds, int* code = nullptr, std::string* text = nullptr) {
    char buf[REPLY_SIZE];
    int c = 0;
    int r = get_ftp_reply(index, buf, sizeof buf, &c, seconds, true);
    if (code) *code = c;
    if (text) *text = buf;
    return r;
}

// Negative results are skipped, because they stand for a lost connection or a timeout and not for
// a reply from the server.
void log_refusal(int index, int r, const std::string& text) {
    if (r > 0 && quiet()) log_reply(index, text);
}

std::string store_command(const std::string& name) {
    return (pref_int(PREF_Store_Unique) ? "STOU " : "STOR ") + name;
}

// The local target of a download or local copy, made writable; false on
// failure (already logged where the Parts log it).
bool prepare_target(TransferContext& t) {
    // The name really written is kept apart from dst_path, since a unique name may replace it.
    // Later opens and error messages must use t.target.
    t.target = t.dst_path;
    if (pref_int(PREF_Store_Unique)) {
        auto u = unique_local_name(t.target);
        if (!u) return false;
        t.target = *u;
    }
    // A viewed file gets a directory of its own that just the user can enter. mkdir also fails
    // when the directory exists already, and that refuses the transfer.
    if (t.operation == OP_VIEW && ::mkdir(dir_of(t.target).c_str(), 0700) < 0) {
        log_local_error(t.dst, dir_of(t.target));
        return false;
    }
    return ensure_local_writable(t.dst, t.target);
}

// Opens a regular source file, taking its size; false when it is none.
bool open_source(TransferContext& t) {
    t.file_in.reset(sys_open_read(t.src_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!t.file_in) {
        log_local_error(t.src, t.src_path);
        return false;
    }
    struct stat st;
    // fstat looks at the opened descriptor and not at the path, so type and size belong to the
    // file that will be read. step_put and step_local_copy then read exactly this many bytes.
    if (::fstat(t.file_in.get(), &st) < 0 || !S_ISREG(st.st_mode)) {
        report_warning(t.src_path + " is not a \"real\" file");
        t.file_in.reset();
        return false;
    }
    t.size = st.st_size;
    return true;
}

// ---- remote to local ----

int abort_get() {
    // Brings the control connection back in step after a broken download: ask the server to stop,
    // drain and close the data connection, then collect the replies.
    TransferContext& t = transfer_context();
    t.file_out.reset();
    send_urgent_abort(t.src);
    // init_get can come here before it has sized the buffer, when the local file cannot be
    // created.
    if (t.buf.size() < CHUNK) t.buf.resize(CHUNK);
    if (t.data)
        while (read_connection(t.src, t.data.get(), t.buf.data(), CHUNK, 10, true) > 0) {
        }
    t.data.reset();
    // Up to two replies are expected, one for the transfer and one for the abort. A timeout on
    // either counts as a lost connection, since a late reply would be taken for the answer to the
    // next command.
    int r = reply(t.src, 15);
    if (r > 0) r = reply(t.src, 5);
    // The buffer must end up empty: init_get takes a filled one as a sign of an unfinished
    // transfer and refuses to start.
    t.buf.clear();
    t.buf.shrink_to_fit();
    if (r == R_LOST) return R_LOST;
    if (r == R_TIMEOUT) return (log_timeout(t.src), R_LOST);
    return R_FAIL;
}

// A buffer left over from an earlier transfer: this one is refused.
int refuse_bug(const char* what) {
    report_warning(what);
    return R_FAIL;
}

int init_get() {
    TransferContext& t = transfer_context();
    if (!t.buf.empty()) return refuse_bug("Programming bug in init_get() involving tcpbuf");
    std::string dir, name;
    if (!parse_path(t.src_system, t.src_path, &dir, &name)) return R_FAIL;
    if (!prepare_target(t)) return R_FAIL;
    int r = change_remote_dir(t.src, dir, true, true);
    if (r < 0) return r == R_LOST ? R_LOST : R_FAIL;
    // The port has to be listening before RETR goes out, because the server connects to it in
    // answer. `l` closes the listener on the early returns, until release() hands it to
    // accept_data_connection.
    int listener = open_data_port(t.src);
    if (listener < 0) return listener;
    Fd l(listener);
    r = send_ftp_command(t.src, "RETR " + name);
    if (r < 0) return r;
    std::string text;
    r = reply(t.src, reply_time(), nullptr, &text);
    if (r == 1) {
        t.size = parse_transfer_size(text);
        t.data.reset(accept_data_connection(t.src, l.release()));
        if (!t.data) return R_FAIL;
        raise_socket_buffer(t.data.get(), SO_RCVBUF);
        // Opened with O_TRUNC only after the server has agreed to send, so a refused RETR does not
        // empty an existing file here.
        t.file_out.reset(
            sys_open_create(t.target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!t.file_out) {
            log_local_error(t.dst, t.target);
            return abort_get();
        }
        t.buf.resize(CHUNK + 1);
        t.moved = 0;
        t.pending_cr = false;
        return 0;
    }
    if (r == R_LOST) return R_LOST;
    if (r == R_TIMEOUT) log_timeout(t.src);
    log_refusal(t.src, r, text);
    return R_FAIL;
}

int finish_get() {
    TransferContext& t = transfer_context();
    // ascii_to_local holds back a carriage return at the end of a block. With no more data coming
    // it was a real one, and it would be missing from the file if not written here.
    if (t.pending_cr) {
        t.pending_cr = false;
        if (!write_all(t.file_out.get(), "\r", 1)) {
            log_local_error(t.dst, t.target);
            return abort_get();
        }
        ++t.moved;
    }
    // Closed by hand because close() can be the first call to report a failed write, for example
    // on a network file system. Such a failure makes the whole download fail.
    bool closed = ::close(t.file_out.release()) == 0;
    if (!closed) log_local_error(t.dst, t.target);
    t.buf.clear();
    t.buf.shrink_to_fit();
    // Servers wait for the client's close before they send the final reply.
    t.data.reset();
    std::string text;
    int r = reply(t.src, reply_time(), nullptr, &text);
    // A server may end a cut transfer with 226 as well; the size it named
    // in its 150 reply tells, else its answer to SIZE. ASCII changes the
    // count, so it is not held to it.
    if (r == 2 && closed && t.mode == MODE_BINARY && t.size < 0) {
        std::string name;
        long long size = -1;
        if (!parse_path(t.src_system, t.src_path, nullptr, &name)) return R_FAIL;
        // SIZE is asked for the bare name, which works because init_get changed to the file's
        // directory.
        if (remote_file_size(t.src, name, &size) == R_LOST) return R_LOST;
        t.size = size;
    }
    // In binary mode a known size must match: 900 bytes moved of 1000 fail even after a good final
    // reply. An unknown size passes.
    bool whole = t.mode != MODE_BINARY || t.size < 0 || t.moved == t.size;
    if (r == 2) return closed && whole ? 0 : R_FAIL;
    if (r == R_LOST) return R_LOST;
    if (r == R_TIMEOUT) log_timeout(t.src);
    log_refusal(t.src, r, text);
    return R_FAIL;
}

// Returns 1 while there is more to do, 0 when finished and a negative result on failure. Only the
// first read may wait, for up to 5 seconds; later blocks are taken just when data is there
// already, so the step returns early on a slow link.
int step_get() {
    TransferContext& t = transfer_context();
    StepBudget budget;
    std::vector<char> out;
    for (bool first = true;; first = false) {
        ssize_t n;
        if (first) {
            n = read_connection(t.src, t.data.get(), t.buf.data(), CHUNK, 5, true);
        } else {
            // Data waiting already: read it without another wait.
            if (!ready_now(t.data.get())) return 1;
            n = sys_read(t.data.get(), t.buf.data(), CHUNK);
            if (n < 0) log_local_error(t.src, "Reading connection");
        }
        if (n == R_TIMEOUT) return 1;
        if (n < 0) return abort_get();
        if (n == 0) return finish_get();
        const char* p = t.buf.data();
        size_t len = static_cast<size_t>(n);
        if (t.mode == MODE_ASCII) {
            // One byte more than was read, for a carriage return held back from the previous
            // block.
            out.resize(len + 1);
            len = ascii_to_local(t.buf.data(), len, out.data(), t.pending_cr);
            p = out.data();
        }
        if (!write_all(t.file_out.get(), p, len)) {
            log_local_error(t.dst, t.target);
            return abort_get();
        }
        t.moved += static_cast<long long>(len);
        // The budget counts bytes received, while t.moved counts bytes written to the file, which
        // ASCII conversion can make fewer.
        if (!budget.more(n)) return 1;
    }
}

// ---- local to remote ----

void release_put() {
    // Shared by the good end and the abort of an upload. Closing the data connection is what tells
    // the server that the file has ended, and emptying both buffers lets the next init_put pass
    // its checks.
    TransferContext& t = transfer_context();
    t.file_in.reset();
    t.data.reset();
    t.buf.clear();
    t.buf.shrink_to_fit();
    t.netbuf.clear();
    t.netbuf.shrink_to_fit();
}

// No abort command is sent: closing the data connection ends the upload, and the server's reply to
// that is read so that it is not left for the next command. The result is a failure even if that
// reply is positive.
int abort_put() {
    TransferContext& t = transfer_context();
    release_put();
    int r = reply(t.dst, reply_time());
    if (r == R_LOST) return R_DEST_LOST;
    if (r == R_TIMEOUT) log_timeout(t.dst);
    return R_FAIL;
}

int init_put() {
    TransferContext& t = transfer_context();
    if (!t.buf.empty()) return refuse_bug("Programming bug in init_put() involving tcpbuf");
    if (!t.netbuf.empty()) return refuse_bug("Programming bug in init_put() involving filebuf");
    std::string dir, name;
    if (!parse_path(t.dst_system, t.dst_path, &dir, &name)) return R_FAIL;
    // Each try repeats the whole setup, since a refused one has used up its listener and closed
    // the source file. A lost connection is reported as R_DEST_LOST here, because the server is
    // the destination.
    for (int tries = 0;; ++tries) {
        if (!open_source(t)) return R_FAIL;
        int r = change_remote_dir(t.dst, dir, true, true);
        if (r < 0) return (t.file_in.reset(), r == R_LOST ? R_DEST_LOST : R_FAIL);
        int listener = open_data_port(t.dst);
        if (listener < 0) return (t.file_in.reset(), listener == R_LOST ? R_DEST_LOST : R_FAIL);
        Fd l(listener);
        // The size is announced before the store command, and only in binary mode, where the bytes
        // sent equal the file's size.
        if (pane(t.dst).server == SRV_UNIX_UNITREE && t.mode == MODE_BINARY) {
            r = exchange_allo(t.dst, static_cast<long>(t.size));
            if (r < 0) return (t.file_in.reset(), r == R_LOST ? R_DEST_LOST : R_FAIL);
        }
        r = send_ftp_command(t.dst, store_command(name));
        if (r < 0) return (t.file_in.reset(), r == R_LOST ? R_DEST_LOST : R_FAIL);
        int code = 0;
        std::string text;
        r = reply(t.dst, reply_time(), &code, &text);
        if (r == 1) {
            t.data.reset(accept_data_connection(t.dst, l.release()));
            if (!t.data) return (t.file_in.reset(), R_FAIL);
            raise_socket_buffer(t.data.get(), SO_SNDBUF);
            t.buf.resize(CHUNK);
            // Twice the block size, for the worst case of local_to_ascii: 65536 newlines become
            // 131072 bytes.
            t.netbuf.resize(2 * CHUNK);
            t.moved = 0;
            return 0;
        }
        t.file_in.reset();
        // `tries` counts from 0, so a limit of 3 allows three repeats after the first attempt,
        // four in all.
        if (r == 4 && code >= 450 && code <= 459 && tries < pref_int(PREF_Max_Ftp_Retries)) {
            if (diagnostics_level() >= DIAG_VERBOSE)
                append_to_log("*** Unable to initialize put.  Will retry.\n");
            continue;
        }
        if (r == R_LOST) return R_DEST_LOST;
        if (r == R_TIMEOUT) log_timeout(t.dst);
        log_refusal(t.dst, r, text);
        return R_FAIL;
    }
}

int step_put() {
    TransferContext& t = transfer_context();
    StepBudget budget;
    // An empty file skips the loop and goes straight to the final reply. A file of 150000 bytes is
    // sent in blocks of 65536, 65536 and 18928.
    while (t.moved < t.size) {
        size_t want = static_cast<size_t>(std::min<long long>(CHUNK, t.size - t.moved));
        ssize_t n = sys_read(t.file_in.get(), t.buf.data(), want);
        // `want` never goes past the size taken at opening, so a short read means an error or a
        // file that has shrunk, and the upload cannot be completed.
        if (n != static_cast<ssize_t>(want)) {
            log_local_error(t.src, t.entry_name);
            return abort_put();
        }
        const char* p = t.buf.data();
        size_t len = want;
        if (t.mode == MODE_ASCII) {
            len = local_to_ascii(t.buf.data(), want, t.netbuf.data());
            p = t.netbuf.data();
        }
        ssize_t w = write_connection(t.dst, t.data.get(), p, len);
        if (w != static_cast<ssize_t>(len)) {
            // The cleanup runs first in either case; after that a connection lost while writing
            // outranks whatever abort_put found.
            int r = abort_put();
            return w == R_LOST ? R_DEST_LOST : r;
        }
        t.moved += n;
        // The size is tested first so that the last block goes on to the closing steps at once,
        // even when the budget is used up.
        if (t.moved < t.size && !budget.more(n)) return 1;
    }
    // Must come before the wait for the final reply: the server sees the end of the file only when
    // the data connection closes.
    release_put();
    int code = 0;
    std::string text;
    int r = reply(t.dst, reply_time(), &code, &text);
    if (r == 2) return 0;
    if (r == R_LOST) return R_DEST_LOST;
    if (r == R_TIMEOUT) return (log_timeout(t.dst), R_FAIL);
    log_refusal(t.dst, r, text);
    // 552 means that the storage allocation was exceeded. It gets a result of its own so that the
    // caller can tell it from other refusals.
    return code == 552 ? R_RETRY : R_FAIL;
}

// ---- local to local ----

int init_local_copy() {
    TransferContext& t = transfer_context();
    if (!prepare_target(t)) return R_FAIL;
    // The source is opened before the old target is removed, so a missing source does not cost the
    // user the existing file. On Unix the open descriptor also stays readable if both paths name
    // the same file.
    if (!open_source(t)) return R_FAIL;
    if (::unlink(t.target.c_str()) < 0 && errno != ENOENT) {
        log_local_error(t.dst, t.target);
        t.file_in.reset();
        return R_FAIL;
    }
    // After the unlink, O_EXCL makes sure that a new file is created: the copy does not write
    // through a symbolic link or into a file that other hard links share.
    t.file_out.reset(
        sys_open_create(t.target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!t.file_out) {
        log_local_error(t.dst, t.target);
        t.file_in.reset();
        return R_FAIL;
    }
    t.moved = 0;
    return 0;
}

// Works like step_put without a server: exact reads up to the size taken at opening, and 1 when
// the budget runs out. A full byte budget is 512 blocks of 2048.
int step_local_copy() {
    TransferContext& t = transfer_context();
    StepBudget budget;
    char chunk[LOCAL_CHUNK];
    while (t.moved < t.size) {
        size_t want = static_cast<size_t>(std::min<long long>(LOCAL_CHUNK, t.size - t.moved));
        if (sys_read(t.file_in.get(), chunk, want) != static_cast<ssize_t>(want)) {
            log_local_error(t.src, t.src_path);
            t.file_in.reset();
            t.file_out.reset();
            return R_FAIL;
        }
        if (!write_all(t.file_out.get(), chunk, want)) {
            log_local_error(t.dst, t.target);
            t.file_in.reset();
            t.file_out.reset();
            return R_FAIL;
        }
        t.moved += static_cast<long long>(want);
        if (t.moved < t.size && !budget.more(static_cast<long long>(want))) return 1;
    }
    t.file_in.reset();
    // The result of close() is checked because a write error may show up only here.
    bool closed = ::close(t.file_out.release()) == 0;
    if (!closed) log_local_error(t.dst, t.target);
    return closed ? 0 : R_FAIL;
}

int abort_local_copy() {
    TransferContext& t = transfer_context();
    t.file_in.reset();
    t.file_out.reset();
    return R_FAIL;
}

// ---- remote to remote ----

// Aborts one or both sides of a server-to-server copy.
int abort_sides(bool src_side, bool dst_side) {
    // Works in three passes over source and destination; need[] marks a side still to be settled,
    // lost[] one whose connection is gone. The result tells which connections survive.
    TransferContext& t = transfer_context();
    bool need[2] = {src_side, dst_side}, lost[2] = {false, false};
    int idx[2] = {t.src, t.dst};
    for (int s = 0; s < 2; ++s) {
        if (!need[s]) continue;
        // A side may have finished or failed by itself. A final reply (class 2, 4 or 5) within 5
        // seconds settles it, and no abort is sent.
        int r = reply(idx[s], 5);
        if (r == 2 || r == 4 || r == 5) need[s] = false;
        if (r == R_LOST) need[s] = false, lost[s] = true;
    }
    // Both aborts go out before either answer is awaited, so one slow server does not delay
    // stopping the other.
    for (int s = 0; s < 2; ++s)
        if (need[s] && send_urgent_abort(idx[s]) == R_LOST) need[s] = false, lost[s] = true;
    for (int s = 0; s < 2; ++s) {
        if (!need[s]) continue;
        int r = reply(idx[s], 15);
        // After a good first reply the second gets a short wait, otherwise the full one. As in
        // abort_get, a timeout counts as lost.
        if (r > 0) r = reply(idx[s], r == 2 ? 5 : 15);
        if (r == R_TIMEOUT) log_timeout(idx[s]);
        if (r == R_LOST || r == R_TIMEOUT) lost[s] = true;
    }
    if (lost[0] && lost[1]) return R_BOTH_LOST;
    if (lost[0]) return R_LOST;
    if (lost[1]) return R_DEST_LOST;
    return R_FAIL;
}

int abort_remote_copy() {
    return abort_sides(true, true);
}

// Sends a transfer command and wants a preliminary reply; 0, or the
// failure with the reply logged.  `size` takes the reply's size.
int start_side(int index, const std::string& command, long long* size) {
    int r = send_ftp_command(index, command);
    if (r < 0) return r;
    std::string text;
    r = reply(index, reply_time(), nullptr, &text);
    if (r == 1) {
        if (size) *size = parse_transfer_size(text);
        return 0;
    }
    if (r == R_LOST) return R_LOST;
    if (r == R_TIMEOUT) log_timeout(index);
    log_refusal(index, r, text);
    return R_FAIL;
}

// Sets up a copy in which the data flows straight between the two servers: one opens a port with
// PASV and the other is told its address with PORT. The destination is asked to be passive first;
// if it declines, or is a UniTree server, the source takes that part.
int init_remote_copy() {
    TransferContext& t = transfer_context();
    std::string sdir, sname, ddir, dname;
    if (!parse_path(t.src_system, t.src_path, &sdir, &sname) ||
        !parse_path(t.dst_system, t.dst_path, &ddir, &dname))
        return R_FAIL;
    int r = change_remote_dir(t.src, sdir, true, true);
    if (r < 0) return r == R_LOST ? R_LOST : R_FAIL;
    r = change_remote_dir(t.dst, ddir, true, true);
    if (r < 0) return r == R_LOST ? R_DEST_LOST : R_FAIL;
    bool dst_passive = false;
    std::string address;
    if (pane(t.dst).server != SRV_UNIX_UNITREE) {
        r = exchange_pasv(t.dst, &address);
        if (r == R_LOST) return R_DEST_LOST;
        dst_passive = r == 0;
    }
    t.size = -1;
    if (dst_passive) {
        r = exchange_port(t.src, address);
        if (r < 0) return r;
        // The side that was given the address gets its transfer command first, here the source and
        // in the other branch the destination. Its preliminary reply must arrive before the
        // passive side is started.
        r = start_side(t.src, "RETR " + sname, &t.size);
        if (r < 0) return r == R_LOST ? R_LOST : R_FAIL;
        r = start_side(t.dst, store_command(dname), nullptr);
        if (r < 0) {
            // RETR is already running when the store is refused, so the source has to be stopped.
            // Losses from both steps are combined: both connections gone gives R_BOTH_LOST.
            int a = abort_sides(true, false);
            if (a == R_LOST) return r == R_LOST ? R_BOTH_LOST : R_LOST;
            return r == R_LOST ? R_DEST_LOST : a;
        }
    } else {
        r = exchange_pasv(t.src, &address);
        if (r < 0) return r;
        r = exchange_port(t.dst, address);
        if (r < 0) return r == R_LOST ? R_DEST_LOST : r;
        r = start_side(t.dst, store_command(dname), nullptr);
        if (r < 0) return r == R_LOST ? R_DEST_LOST : R_FAIL;
        r = start_side(t.src, "RETR " + sname, &t.size);
        if (r < 0) {
            int a = abort_sides(false, true);
            if (a == R_DEST_LOST) return r == R_LOST ? R_BOTH_LOST : R_DEST_LOST;
            return r == R_LOST ? R_LOST : a;
        }
    }
    t.src_finished = false;
    // No bytes pass through this program, so progress is unknown; monitor_percentage answers -1
    // for this unless the size is 0.
    t.moved = -1;
    return 0;
}

int step_remote_copy() {
    TransferContext& t = transfer_context();
    std::string text;
    int code = 0;
    // The source's final reply is awaited first and remembered across steps, because it can be
    // read only once. A timeout just means that the copy is still running.
    if (!t.src_finished) {
        int r = reply(t.src, 5, &code, &text);
        if (r == R_TIMEOUT) return 1;
        // With the source gone the destination would go on waiting for data, so it is aborted, and
        // its own loss is added to the result.
        if (r == R_LOST) return abort_sides(false, true) == R_DEST_LOST ? R_BOTH_LOST : R_LOST;
        if (r != 2) {
            log_refusal(t.src, r, text);
            return abort_sides(false, true);
        }
        t.src_finished = true;
    }
    int r = reply(t.dst, 5, &code, &text);
    if (r == 2) return 0;
    if (r == R_TIMEOUT) return 1;
    if (r == R_LOST) return R_DEST_LOST;
    log_refusal(t.dst, r, text);
    return code == 552 ? R_RETRY : R_FAIL;
}

// The first index is 1 for a remote source, the second 1 for a remote destination; transfer_method
// gets them from its comparisons.
const TransferMethod METHODS[2][2] = {
    {{init_local_copy, step_local_copy, abort_local_copy}, {init_put, step_put, abort_put}},
    {{init_get, step_get, abort_get}, {init_remote_copy, step_remote_copy, abort_remote_copy}}};

} // namespace

// One context serves the whole program and carries a transfer's state from init through the steps
// to the end or abort, so only one transfer can run at a time.
TransferContext& transfer_context() {
    static TransferContext t;
    return t;
}

const TransferMethod& transfer_method(int source_kind, int destination_kind) {
    return METHODS[source_kind == HOST_REMOTE][destination_kind == HOST_REMOTE];
}

// Turns CR LF into LF and keeps other carriage returns. A CR that ends a block waits in
// pending_cr: "a\r" then "\nb" writes "a" and "\nb". `out` needs room for n + 1 bytes and must not
// overlap `in`.
size_t ascii_to_local(const char* in, size_t n, char* out, bool& pending_cr) {
    size_t o = 0, i = 0;
    if (n > 0 && pending_cr) {
        pending_cr = false;
        if (in[0] != '\n') out[o++] = '\r';
    }
    while (i < n) {
        // Runs without a carriage return are copied whole.
        const void* cr = std::memchr(in + i, '\r', n - i);
        size_t end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - in) : n;
        std::memcpy(out + o, in + i, end - i);
        o += end - i;
        if (end == n) break;
        if (end + 1 == n) {
            pending_cr = true;
            break;
        }
        // Only the CR is consumed here; the next character is looked at afresh, so "\r\r\n"
        // becomes "\r\n".
        if (in[end + 1] != '\n') out[o++] = '\r';
        i = end + 1;
    }
    return o;
}

// Puts a CR before each LF, so `out` needs up to 2 * n bytes. An existing CR is not looked at:
// "\r\n" becomes "\r\r\n", which ascii_to_local turns back into "\r\n".
size_t local_to_ascii(const char* in, size_t n, char* out) {
    size_t o = 0, i = 0;
    while (i < n) {
        const void* lf = std::memchr(in + i, '\n', n - i);
        size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - in) : n;
        std::memcpy(out + o, in + i, end - i);
        o += end - i;
        if (end == n) break;
        out[o++] = '\r';
        out[o++] = '\n';
        i = end + 1;
    }
    return o;
}
// 50 of 200 gives 25, and -1 means unknown. Size 0 is answered before the division, and the cap at
// 100 covers a count that runs past the announced size.
int monitor_percentage(long long size, long long moved) {
    if (size < 0) return -1;
    if (size == 0) return 100;
    if (moved < 0) return -1;
    long long p = moved * 100 / size;
    return static_cast<int>(p > 100 ? 100 : p);
}

void report_transfer_rate(double seconds, long long size) {
    char line[200];
    std::string text = "      ";
    text += size >= 0 ? std::to_string(size) : "?";
    std::snprintf(line, sizeof line, " bytes transferred in %3.1f seconds", seconds);
    text += line;
    if (size >= 0) {
        if (seconds <= 0)
            text += " (Very Fast)";
        else {
            // A Kbyte is 1000 bytes here: 250000 bytes in 2 seconds give 125.0 Kbytes/s. Zero or
            // negative times are caught above, before the division.
            std::snprintf(line, sizeof line, " (%3.1f Kbytes/s)",
                          static_cast<double>(size) / (seconds * 1000));
            text += line;
        }
    }
    append_to_log(text + "\n");
}

} // namespace tarvo
