// One operation of the Copy button's engine (without the window): logs in,
// sets the transfer type and runs the copy or delete engine to its end.
// usage: tarvo_copy_once HOST PORT USER PASSWORD OP MODE REMOTE_DIR LOCAL_DIR NAME
//   OP: get, put, rget (Rcopy of the directory REMOTE_DIR/NAME), fxp (remote REMOTE_DIR to remote
//   LOCAL_DIR on a second connection), list (NAME ignored; short listing of REMOTE_DIR), rdelete
//   (recursive delete of REMOTE_DIR/NAME); MODE: a (ASCII) or i (binary).
#include "control_conn.h"
#include "copy_engine.h"
#include "delete_engine.h"
#include "diag_log.h"
#include "listings.h"
#include "login.h"
#include "pane.h"
#include "password_mask.h"
#include "prefs.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tarvo;

int main(int argc, char** argv) {
    if (argc < 10) {
        std::fprintf(stderr, "usage: %s HOST PORT USER PASSWORD OP MODE RDIR LDIR NAME\n", argv[0]);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    if (!std::getenv("HOME")) return 2;
    initialize_prefs();
    read_prefs_from_file();
    pref(PREF_Diagnostics).value = DIAG_QUIET;
    std::string host = std::string(argv[1]) + " " + argv[2], op = argv[5];
    int mode = argv[6][0] == 'a' ? MODE_ASCII : MODE_BINARY;
    auto masked = mask_password(argv[4]);
    if (do_connect(1, host, argv[3], masked, std::nullopt, nullptr) != 0) return 1;
    pane(1).current_dir = argv[7];
    if (op == "list") {
        StringArray names;
        int r = remote_short_list(1, argv[7], &names, false);
        std::printf("%zu entries\n", names.size());
        return r == 0 ? 0 : 1;
    }
    if (op == "rdelete") {
        DeleteJob job;
        job.pane = 1;
        job.recursive = true;
        job.levels[0] = {argv[9]};
        while (!delete_step(job)) {
        }
        return job.outcome == DeleteJob::DONE ? 0 : 1;
    }
    if (op == "fxp") {
        if (do_connect(0, host, argv[3], masked, std::nullopt, nullptr) != 0) return 1;
    } else {
        pane(0).host_kind = HOST_LOCAL;
    }
    pane(0).current_dir = argv[8];
    int src = op == "put" ? 0 : 1, dst = 1 - src;
    if (op == "fxp") src = 1, dst = 0;
    CopyJob job = make_copy_job(op == "rget" ? OP_RCOPY : OP_COPY, mode, src, dst, {argv[9]});
    for (int index : {dst, src})
        if (pane(index).host_kind == HOST_REMOTE && exchange_type(index, mode) != 0) return 1;
    while (!copy_step(job)) {
    }
    return job.outcome == CopyJob::FINISHED ? 0 : 1;
}
