// The login sequence (see login.h).
#include "login.h"

#include "control_conn.h"
#include "diag_log.h"
#include "fatal.h"
#include "host_cache.h"
#include "password_mask.h"
#include "prefs.h"
#include "remote_cmds.h"
#include "server_types.h"
#include "ui_hooks.h"

#include <cstring>
#include <unistd.h>

namespace tarvo {

namespace {

// Logs a pane in to an FTP server: the host field is split, the control connection opened, and
// USER, PASS and ACCT sent only as far as the replies ask for them. SYST, an optional CWD to the
// last cached directory and PWD follow, and the pane's path, host and credentials are filled in
// once PWD has answered. A login that fails after the connection is open goes through refuse,
// which closes it again. The busy cursor is popped by a destructor, so every return path restores
// it.
struct BusyCursor {
    BusyCursor() {
        if (ui_hooks().push_busy_cursor) ui_hooks().push_busy_cursor();
    }
    ~BusyCursor() {
        if (ui_hooks().pop_cursor) ui_hooks().pop_cursor();
    }
};

// A null warning ends the login without a message, as when no password or account was entered.
int refuse(int index, const char* warning) {
    if (warning) report_warning(warning);
    close_control(index);
    return -1;
}

} // namespace

std::optional<std::string> local_host_name() {
    // One byte longer than the length passed on, so the name stays terminated even when
    // gethostname fills all 64 bytes.
    char name[65] = {};
    if (::gethostname(name, 64) != 0) return std::nullopt;
    return std::string(name);
}

int do_connect(int index, const std::string& host_field, const std::string& user,
               const std::optional<MaskedPassword>& masked,
               const std::optional<std::string>& account, void* dialog) {
    BusyCursor busy;
    PaneRecord& p = pane(index);
    p.system = SYS_UNIX;
    p.server = SRV_UNKNOWN;
    std::string host;
    int port = 21;
    if (parse_host_and_port(host_field, &host, &port) != 0) {
        report_warning("Bug in do_connect()");
        return -1;
    }
    if (open_control_connection(index, host, port) != 0) {
        report_warning("Unable to connect to " + host_field);
        return -1;
    }
    const char* no_login = "Unable to log onto FTP server";
    int r = exchange_user(index, user);
    if (r != 0 && r != 1) return refuse(index, no_login);

    std::string password;
    bool sent_password = false;
    // A result of 1 asks for the next credential: 1 from USER leads to PASS and 1 from PASS to
    // ACCT, while 0 skips what is left.
    if (r == 1) {
        if (masked) {
            MaskedPassword clear = unmask_password(*masked);
            // Copies up to the first zero byte: unmasking leaves zeros after a shorter password,
            // and byte 100 ends one that fills all 100.
            password.assign(reinterpret_cast<const char*>(clear.data()));
            explicit_bzero(clear.data(), clear.size());
        } else {
            auto& ask = ui_hooks().ask_password;
            std::optional<std::string> typed = ask ? ask(dialog) : std::nullopt;
            if (!typed) return refuse(index, nullptr);
            password = *typed;
            wipe(*typed);
        }
        sent_password = true;
        r = exchange_pass(index, password);
        if (r != 0 && r != 1) {
            wipe(password);
            return refuse(index, no_login);
        }
    }
    std::optional<std::string> account_sent;
    if (r == 1) {
        if (account) {
            account_sent = account;
        } else {
            auto& ask = ui_hooks().ask_account;
            account_sent = ask ? ask(dialog) : std::nullopt;
            if (!account_sent) {
                wipe(password);
                return refuse(index, nullptr);
            }
        }
        if (exchange_acct(index, *account_sent) != 0) {
            wipe(password);
            return refuse(index, no_login);
        }
    }
    exchange_syst(index, false);
    if (diagnostics_level() == DIAG_DEBUG) {
        append_to_log(std::string("*** System is ") + system_name(p.system) + "\n");
        append_to_log(std::string("*** Server is ") + server_name(p.server) + "\n");
    }
    if (pref_int(PREF_Use_Last_Dir_At_Login)) {
        auto cached = directory_cache(host_field);
        if (!cached.empty() && change_remote_dir(index, cached.front(), false, true) != 0)
            report_warning("Unable to change directory to " + cached.front());
    }
    std::string dir;
    // The last step that can refuse the login, so until here the pane's path, host text and user
    // are left as they were.
    if (print_working_dir(index, &dir) != 0) {
        wipe(password);
        return refuse(index, "Unable to get working directory.  Will log out");
    }
    p.host_kind = HOST_REMOTE;
    p.current_dir = dir;
    p.host_text = host_field;
    p.user = user;
    p.last_move.reset();
    p.masked_password.reset();
    if (sent_password) {
        p.masked_password = mask_password(password);
        wipe(password);
    }
    p.account = account_sent;
    return 0;
}

} // namespace tarvo
