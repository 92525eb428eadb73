// CWD and PWD with retries (see remote_cmds.h).
#include "remote_cmds.h"

#include "control_conn.h"
#include "diag_log.h"
#include "pane.h"
#include "prefs.h"
#include "server_types.h"

#include <cstring>

namespace tarvo {

namespace {

bool transient(int code) {
    return code >= 450 && code <= 459;
}

void note_retry(const char* line) {
    if (diagnostics_level() >= DIAG_VERBOSE) append_to_log(line);
}

} // namespace

int change_remote_dir(int index, const std::string& path, bool keep_interface, bool log_failure) {
    for (int tries = 0;; ++tries) {
        int r = send_ftp_command(index, "CWD " + path);
        if (r < 0) return r;
        char reply[REPLY_SIZE];
        int code = 0;
        r = get_ftp_reply(index, reply, sizeof reply, &code, pref_int(PREF_Max_Time_For_Ftp_Reply),
                          keep_interface);
        if (r == 2) return 0;
        if (r == R_LOST) return R_LOST;
        if (r == R_TIMEOUT) return (log_timeout(index), R_FAIL);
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
        r = get_ftp_reply(index, reply, sizeof reply, &code, pref_int(PREF_Max_Time_For_Ftp_Reply),
                          false);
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
        std::string text = reply;
        // Only the last line of a multi-line reply carries the answer code;
        // the path is looked for in the whole text as the server sent it.
        std::string result;
        size_t q1 = text.find('"');
        if (q1 != std::string::npos) {
            size_t q2 = text.rfind('"');
            if (q2 <= q1 + 1) return R_FAIL;
            result = text.substr(q1 + 1, q2 - q1 - 1);
        } else {
            size_t b = text.find(' ');
            if (b == std::string::npos) return R_FAIL;
            b = text.find_first_not_of(" \n", b);
            if (b == std::string::npos) return R_FAIL;
            size_t e = text.find_first_of(" \n", b);
            result = text.substr(b, e == std::string::npos ? std::string::npos : e - b);
        }
        if (pane(index).server == SRV_MAC_NCSATELNET && result.size() > 1 &&
            (result.back() == '/' || result.back() == '\x01'))
            result.pop_back();
        if (path) *path = result;
        return 0;
    }
}

} // namespace tarvo
