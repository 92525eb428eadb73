// CWD and PWD with retries (see remote_cmds.h).
#include "remote_cmds.h"

#include "control_conn.h"
#include "diag_log.h"
#include "pane.h"
#include "prefs.h"
#include "remote_path.h"
#include "server_types.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvo {

namespace {

// Runs file and directory commands for a pane, over the control connection for a remote one and
// through system calls for a local one. The retrying remote commands repeat on replies 450 to 459
// as long as Max_Ftp_Retries allows; other 4xx codes, such as 421, fail at once. MKD, DELE and RMD
// first change to the parent directory, so they alter the server's working directory. Results are
// 0 for success and R_LOST or another failure code otherwise, and the caller must treat R_LOST as
// the end of the connection.
bool transient(int code) {
    return code >= 450 && code <= 459;
}

void note_retry(const char* line) {
    if (diagnostics_level() >= DIAG_VERBOSE) append_to_log(line);
}

// One command and its reply under the common rule: class `wanted` is
// success, a transient reply asks for a retry (1) while retries remain.
int one_exchange(int index, const std::string& command, int wanted, bool keep_interface, int& tries,
                 const char* retry_line, int send_failure) {
    // A nonzero send_failure replaces the error of a failed send; 0 passes that error on
    // unchanged.
    int r = send_ftp_command(index, command);
    if (r < 0) return send_failure ? send_failure : r;
    char reply[REPLY_SIZE];
    int code = 0;
    r = get_ftp_reply(index, reply, sizeof reply, &code, reply_time(), keep_interface);
    if (r == wanted) return 0;
    if (r == R_LOST) return R_LOST;
    if (r == R_TIMEOUT) return (log_timeout(index), R_FAIL);
    // The counter belongs to the caller and is raised here, so it runs on across rounds and across
    // different commands. A limit of 3 allows four attempts in all.
    if (r == 4 && transient(code) && tries < pref_int(PREF_Max_Ftp_Retries)) {
        ++tries;
        note_retry(retry_line);
        return 1;
    }
    // Logged at Quiet and Normal only; by the preference help, the higher levels show server
    // replies anyway.
    if (r > 0 && diagnostics_level() <= DIAG_NORMAL) log_reply(index, reply);
    return R_FAIL;
}

// CWD to the parent of `path`, then `verb` with the name (or the whole path).
int parent_then(int index, const std::string& path, const std::string& verb, bool full_path,
                bool keep_interface, const char* retry_line, int send_failure) {
    std::string dir, name;
    if (!parse_path(pane(index).system, path, &dir, &name)) return R_FAIL;
    for (int tries = 0;;) {
        // Repeated before each retry. This CWD counts its own retries, so they do not use up those
        // of the command that follows.
        int r = change_remote_dir(index, dir, false, true);
        if (r < 0) return r;
        // On a Unix path such as /pub/old.txt, deletion sends CWD /pub and then DELE old.txt.
        r = one_exchange(index, verb + " " + (full_path ? path : name), 2, keep_interface, tries,
                         retry_line, send_failure);
        if (r != 1) return r;
    }
}

} // namespace

// On a VMS system MKD gets the whole path, although the parent has been entered as well. The final
// 0 returns a send error as it is, where the two removal commands turn it into R_FAIL.
int make_remote_dir(int index, const std::string& path) {
    return parent_then(index, path, "MKD", pane(index).system == SYS_VMS, false,
                       "*** Make directory failed.  Will retry.\n", 0);
}

int delete_remote_file(int index, const std::string& path, bool keep_interface) {
    return parent_then(index, path, "DELE", false, keep_interface,
                       "*** Delete failed.  Will retry.\n", R_FAIL);
}

int remove_remote_dir(int index, const std::string& path, bool keep_interface) {
    return parent_then(index, path, "RMD", false, keep_interface,
                       "*** Remove directory failed.  Will retry.\n", R_FAIL);
}

int rename_remote(int index, const std::string& old_path, const std::string& new_path) {
    const PaneRecord& p = pane(index);
    const bool by_parent = p.server == SRV_MAC_VERSATERM;
    const char* retry = "*** Rename failed.  Will retry.\n";
    // RNFR and RNTO share this one counter, so retries of either draw on the same allowance.
    for (int tries = 0;;) {
        std::string from = old_path, to = new_path, dir;
        // For this server the names are sent without their directories, so the parent of the old
        // path must be current for RNFR and the parent of the new path for RNTO.
        if (by_parent) {
            if (!parse_path(p.system, old_path, &dir, &from)) return R_FAIL;
            int r = change_remote_dir(index, dir, false, true);
            if (r < 0) return r;
        }
        // Class 3 is success here: the server accepts the old name and waits for RNTO.
        int r = one_exchange(index, "RNFR " + from, 3, true, tries, retry, 0);
        if (r == 1) continue;
        if (r != 0) return r;
        if (by_parent) {
            if (!parse_path(p.system, new_path, &dir, &to)) return R_FAIL;
            r = change_remote_dir(index, dir, false, true);
            if (r < 0) return r;
        }
        r = one_exchange(index, "RNTO " + to, 2, true, tries, retry, 0);
        // A retry after RNTO goes round the loop and sends RNFR again, because the two commands
        // only work as a pair.
        if (r != 1) return r;
    }
}

int send_quoted_command(int index, const std::string& text) {
    int r = send_ftp_command(index, text);
    if (r < 0) return r;
    for (;;) {
        char reply[REPLY_SIZE];
        int code = 0;
        r = get_ftp_reply(index, reply, sizeof reply, &code, reply_time(), true);
        if (r == R_LOST || r == R_FAIL) return r;
        if (r == R_TIMEOUT) return (log_timeout(index), R_FAIL);
        if (diagnostics_level() <= DIAG_NORMAL) log_reply(index, reply);
        // A class 1 reply is preliminary and another one follows, so reading goes on; leaving it
        // unread would put later commands out of step with their replies. Any final reply gives 0,
        // even a refusal: the result says that the exchange took place, not that the server
        // agreed.
        if (r != 1) return 0;
    }
}

int remote_file_size(int index, const std::string& name, long long* size) {
    PaneRecord& p = pane(index);
    // Once the server has answered 500 or 502, later calls fail here without sending anything.
    if (p.size_unknown) return R_FAIL;
    int r = send_ftp_command(index, "SIZE " + name);
    if (r < 0) return r;
    char reply[REPLY_SIZE];
    int code = 0;
    r = get_ftp_reply(index, reply, sizeof reply, &code, reply_time(), true);
    if (r == R_LOST) return R_LOST;
    if (r == R_TIMEOUT) return (log_timeout(index), R_FAIL);
    if (code == 500 || code == 502) p.size_unknown = true;
    if (code != 213) return R_FAIL;
    // Skips the three-digit code and its separator: "213 1048576" gives 1048576.
    const char* digits = reply + 4;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an older ERANGE would be mistaken for
    // one from this call.
    errno = 0;
    long long n = std::strtoll(digits, &end, 10);
    if (end == digits || errno == ERANGE || n < 0) return R_FAIL;
    *size = n;
    return 0;
}

// The working directory belongs to the whole process, so this also changes how relative paths of
// the other pane resolve.
int change_local_dir(int index, const std::string& path, bool log_failure) {
    if (::chdir(path.c_str()) == 0) return 0;
    if (log_failure) log_local_error(index, path);
    return R_FAIL;
}

int get_local_dir(std::string* path) {
    char buf[4096];
    // A path that does not fit in 4096 bytes with its terminator makes getcwd fail, and *path is
    // left unchanged.
    if (!::getcwd(buf, sizeof buf)) return R_FAIL;
    *path = buf;
    return 0;
}

int make_local_dir(int index, const std::string& path, mode_t mode) {
    if (::mkdir(path.c_str(), mode) == 0) return 0;
    log_local_error(index, path);
    return R_FAIL;
}

int delete_local_entry(int index, const std::string& path) {
    // Tried first for every entry, so a symbolic link to a directory is removed itself and its
    // target stays. The rmdir below removes a directory only when it is empty.
    if (::unlink(path.c_str()) == 0) return 0;
    // Linux answers EISDIR for a directory where others answer EPERM.
    if (errno == EPERM || errno == EISDIR) {
        if (::rmdir(path.c_str()) == 0) return 0;
    }
    log_local_error(index, path);
    return R_FAIL;
}

int rename_local(int index, const std::string& old_path, const std::string& new_path) {
    // An existing file at the new path is replaced without a question, and a move to another file
    // system fails.
    if (::rename(old_path.c_str(), new_path.c_str()) == 0) return 0;
    log_local_error(index, "Rename");
    return R_FAIL;
}

int change_remote_dir(int index, const std::string& path, bool keep_interface, bool log_failure) {
    for (int tries = 0;; ++tries) {
        int r = send_ftp_command(index, "CWD " + path);
        if (r < 0) return r;
        char reply[REPLY_SIZE];
        int code = 0;
        r = get_ftp_reply(index, reply, sizeof reply, &code, reply_time(), keep_interface);
        if (r == 2) return 0;
        if (r == R_LOST) return R_LOST;
        if (r == R_TIMEOUT) return (log_timeout(index), R_FAIL);
        // The limit is compared before the loop raises the counter, so a limit of 0 means a single
        // attempt.
        if (r == 4 && transient(code) && tries < pref_int(PREF_Max_Ftp_Retries)) {
            note_retry("*** Change directory failed.  Will retry.\n");
            continue;
        }
        if (r > 0 && log_failure && diagnostics_level() <= DIAG_NORMAL) log_reply(index, reply);
        return R_FAIL;
    }
}

int print_working_dir(int index, std::string* path) {
    for (int tries = 0;; ++tries) {
        int r = send_ftp_command(index, "PWD");
        if (r < 0) return r;
        char reply[REPLY_SIZE];
        int code = 0;
        r = get_ftp_reply(index, reply, sizeof reply, &code, reply_time(), false);
        if (r == R_LOST) return R_LOST;
        if (r == R_TIMEOUT) return (log_timeout(index), R_FAIL);
        if (r == 4) {
            if (transient(code) && tries < pref_int(PREF_Max_Ftp_Retries)) {
                note_retry("*** Print working directory failed.  Will retry.\n");
                continue;
            }
            if (diagnostics_level() <= DIAG_NORMAL) log_reply(index, reply);
            return R_FAIL;
        }
        if (r != 2) return R_FAIL;
        // Only the last line of a multi-line reply carries the answer code,
        // and a long reply may not fit the buffer: a quoted path there
        // comes first, else the path is looked for in the whole text.
        const std::string& last = pane(index).final_reply_line;
        std::string text = reply;
        size_t lq1 = last.find('"');
        // The last line is preferred only if at least one character stands between its first and
        // last quote.
        if (lq1 != std::string::npos && last.rfind('"') > lq1 + 1) text = last;
        std::string result;
        size_t q1 = text.find('"');
        if (q1 != std::string::npos) {
            size_t q2 = text.rfind('"');
            // Covers a lone quote, where both positions are equal, and an empty pair, where they
            // differ by one.
            if (q2 <= q1 + 1) return R_FAIL;
            result = text.substr(q1 + 1, q2 - q1 - 1);
        } else {
            // Without quotes the second word is the path: "257 /pub is current" gives /pub.
            size_t b = text.find(' ');
            if (b == std::string::npos) return R_FAIL;
            b = text.find_first_not_of(" \n", b);
            if (b == std::string::npos) return R_FAIL;
            size_t e = text.find_first_of(" \n", b);
            result = text.substr(b, e == std::string::npos ? std::string::npos : e - b);
        }
        // Drops one trailing slash or 0x01 byte for this server; the length test keeps a root of
        // "/" from becoming empty.
        if (pane(index).server == SRV_MAC_NCSATELNET && result.size() > 1 &&
            (result.back() == '/' || result.back() == '\x01'))
            result.pop_back();
        if (path) *path = result;
        return 0;
    }
}

} // namespace tarvo
