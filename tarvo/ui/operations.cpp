// The Copy, Rcopy and View buttons and the Delete and Move items: set-up, the work
// procedures that run the engines one step per idle call, and their ends.
#include "app.h"
#include "control_conn.h"
#include "copy_engine.h"
#include "delete_engine.h"
#include "dest_dir.h"
#include "diag_log.h"
#include "dialog_utils.h"
#include "engine_hooks.h"
#include "fatal.h"
#include "main_window.h"
#include "monitors.h"
#include "move_engine.h"
#include "other_modules.h"
#include "pane.h"
#include "pane_view.h"
#include "prefs.h"
#include "server_types.h"

#include <thread>

namespace tarvo {

namespace {

// Each job is static because its work procedure runs from the event loop after the starting
// function has returned. A start replaces the whole record, so two operations of one kind must not
// overlap. The starts make the controls insensitive before registering the work procedure, and the
// finish functions restore them.
CopyJob copy_job;
DeleteJob delete_job;
MoveJob move_job;

void done_bell() {
    if (pref_int(PREF_Beep_When_Ops_Done)) ring_bell();
}

// Runs once, when copy_step reports the end. The busy cursor pushed by start_copy is still in
// force here, so every way out has to pop it exactly once.
void finish_copy() {
    CopyJob& job = copy_job;
    // A fetched file goes to its viewer, unless the job ended in a lost
    // connection (the file was then never finished).
    if (job.operation == OP_VIEW && !job.view_path.empty()) {
        if (job.outcome == CopyJob::LOST)
            remove_view_file(job.view_path);
        else
            view_file(job.src, job.view_path);
        job.view_path.clear();
    }
    bool aborted = copy_abort_flag();
    if (job.outcome == CopyJob::LOST) {
        hide_transfer_monitor();
        set_controls_sensitive(true);
        clear_pane_selection(job.src);
        if (aborted) {
            copy_abort_flag() = false;
            hide_abort_notice();
        }
        report_warning("File transfer(s) aborted");
        // The reconnect offer asks a question, so the busy cursor comes off first. It is pushed
        // again afterwards to keep the final pop_cursor balanced.
        auto lost = [](int index) {
            pop_cursor();
            lost_connection(index);
            push_busy_cursor();
        };
        if (job.src_lost) lost(job.src);
        if (job.dst_lost) lost(job.dst);
        // With only the source lost, the destination may still have received files, so its list is
        // read again. That read can itself find the connection gone. A destination already marked
        // lost was refreshed inside lost_connection, and a view has no second pane.
        if (job.src_lost && !job.dst_lost && job.operation != OP_VIEW &&
            refresh_pane(job.dst, false) != 0)
            lost(job.dst);
        update_copy_buttons();
        update_pane_sensitivity(job.src);
        done_bell();
        pop_cursor();
        return;
    }
    hide_transfer_monitor();
    set_controls_sensitive(true);
    // The result is only remembered here. The reconnect offer waits until the controls are updated
    // and the busy cursor is popped.
    bool dst_lost = job.operation != OP_VIEW && refresh_pane(job.dst, false) != 0;
    clear_pane_selection(job.src);
    update_copy_buttons();
    update_pane_sensitivity(job.src);
    done_bell();
    pop_cursor();
    if (dst_lost) lost_connection(job.dst);
    // An abort can show in the flag, in the engine's outcome or in both. Either one clears the
    // flag and the notice.
    if (aborted || job.outcome == CopyJob::ABORTED) {
        copy_abort_flag() = false;
        hide_abort_notice();
        report_warning("File transfer(s) aborted");
    }
}

// Xt calls a work procedure again while it returns False and removes it on True. The abort flag is
// copied into the job before each step, so a request made between two idle calls reaches the
// engine at the next one.
Boolean copy_work_proc(XtPointer) {
    copy_job.abort_requested = copy_abort_flag();
    if (!copy_step(copy_job)) return False;
    finish_copy();
    return True;
}

void finish_delete() {
    DeleteJob& job = delete_job;
    hide_mp_monitor();
    if (operation_abort_flag()) hide_abort_notice();
    set_controls_sensitive(true);
    // A lost job skips the refresh, which would need the dead connection, and so must clear the
    // selection itself. Otherwise the refresh is the test: a nonzero result leads to the same
    // reconnect offer.
    bool lost = job.outcome == DeleteJob::LOST;
    if (lost) {
        clear_pane_selection(job.pane);
        pop_cursor();
        lost_connection(job.pane);
        push_busy_cursor();
    } else if (refresh_pane(job.pane, false) != 0) {
        pop_cursor();
        lost_connection(job.pane);
        push_busy_cursor();
    }
    update_copy_buttons();
    update_pane_sensitivity(job.pane);
    done_bell();
    pop_cursor();
}

Boolean delete_work_proc(XtPointer) {
    delete_job.abort_requested = operation_abort_flag();
    // The notice goes as soon as the request is seen, though delete_step may need further calls
    // before it reports the end.
    if (delete_job.abort_requested) hide_abort_notice();
    if (!delete_step(delete_job)) return False;
    finish_delete();
    return True;
}

void finish_move() {
    MoveJob& job = move_job;
    job.entries.clear();
    hide_mp_monitor();
    if (operation_abort_flag()) hide_abort_notice();
    set_controls_sensitive(true);
    // The order of the test matters: a lost job must not try to list the pane. Either failure
    // falls through to the reconnect offer, which updates the buttons and the path menu itself
    // through connection_follow_up.
    if (job.outcome != MoveJob::LOST && refresh_pane(job.pane, false) == 0) {
        update_copy_buttons();
        update_pane_sensitivity(job.pane);
        done_bell();
        pop_cursor();
        return;
    }
    clear_pane_selection(job.pane);
    pop_cursor();
    lost_connection(job.pane);
    done_bell();
}

Boolean move_work_proc(XtPointer) {
    move_job.abort_requested = operation_abort_flag();
    if (!move_step(move_job)) return False;
    finish_move();
    return True;
}

} // namespace

void start_copy(int operation) {
    set_status_ok();
    // Pane 0 wins if both panes have a selection, though cb_list_selection clears the other pane
    // on each click. The destination is the opposite pane: source 0 gives 1 and source 1 gives 0.
    // A view uses the source for both.
    int src = selected_count(0) > 0 ? 0 : selected_count(1) > 0 ? 1 : -1;
    if (src < 0) fatal_error("Bug in cb_copy() - Contact programmer");
    int dst = operation == OP_VIEW ? src : 1 - src;
    if (operation != OP_VIEW && pref_int(PREF_Inquire_On_Copy) &&
        !verify_selection(src, operation == OP_RCOPY
                                   ? "Do you really want to recursively transfer these items?"
                                   : "Do you really want to transfer these items?"))
        return;
    push_busy_cursor();
    int mode = transfer_mode();
    // Each remote end must be in the chosen transfer mode before the job starts. For a view both
    // entries are the same pane, so the break at the end of the body keeps the type from being set
    // twice.
    for (int index : {dst, src}) {
        if (operation == OP_VIEW && index != src) continue;
        if (pane(index).host_kind != HOST_REMOTE) continue;
        if (exchange_type(index, mode) != 0) {
            pop_cursor();
            lost_connection(index);
            return;
        }
        if (operation == OP_VIEW) break;
    }
    std::string temp;
    // Done before the monitor appears and the controls go insensitive, so a failure has only the
    // busy cursor to undo.
    if (operation == OP_VIEW) {
        temp = make_temp_dir_name();
        if (temp.empty()) {
            report_warning("Unable to create temporary directory for viewer");
            pop_cursor();
            return;
        }
    }
    show_transfer_monitor();
    monitor_reset();
    // XSync sends the pending window requests and waits until the server has handled them. No
    // events are dispatched during the sleep that follows.
    XSync(app().display, False);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    set_controls_sensitive(false);
    copy_job = make_copy_job(operation, mode, src, dst, selected_names(src));
    // make_copy_job was given the source pane as destination, so a view must redirect the output
    // to the local temporary directory.
    if (operation == OP_VIEW) {
        copy_job.dst_kind = HOST_LOCAL;
        copy_job.dst_system = SYS_UNIX;
        copy_job.dst_base = temp;
    }
    // An abort left over from an earlier transfer would otherwise stop this one at its first step.
    copy_abort_flag() = false;
    auto& h = engine_hooks();
    h.monitor_begin_file = monitor_begin_file;
    h.monitor_started = monitor_started;
    h.monitor_progress = monitor_progress;
    XtAppAddWorkProc(app().context, copy_work_proc, nullptr);
}

void delete_selection(int index, bool recursive) {
    set_status_ok();
    if (pref_int(PREF_Inquire_On_Delete) &&
        !verify_selection(index, recursive ? "Do you really want to recursively delete these items?"
                                           : "Do you really want to delete these items?"))
        return;
    push_busy_cursor();
    show_mp_monitor("Now Deleting:");
    mp_monitor_clear_path();
    set_controls_sensitive(false);
    delete_job = DeleteJob{};
    delete_job.pane = index;
    delete_job.recursive = recursive;
    // The names are copied without their type symbols, so later changes to the list do not affect
    // the job.
    for (const auto& n : selected_names(index))
        delete_job.levels[0].push_back(n);
    engine_hooks().mp_monitor_set_path = mp_monitor_set_path;
    XtAppAddWorkProc(app().context, delete_work_proc, nullptr);
}

void move_selection(int index) {
    set_status_ok();
    if (pref_int(PREF_Inquire_On_Move) &&
        !verify_selection(index, "Do you really want to move these items?"))
        return;
    PaneRecord& p = pane(index);
    auto dest = get_destination_dir(index, p.host_kind == HOST_REMOTE, p.last_move, p.current_dir,
                                    main_widgets().main);
    if (!dest) return;
    // Remembered before the comparison, so even a destination refused as identical is passed to
    // the dialog next time. The comparison is of plain text: two spellings of one directory count
    // as different.
    p.last_move = *dest;
    if (*dest == p.current_dir) {
        report_warning("Source and destination directories are the same");
        return;
    }
    push_busy_cursor();
    show_mp_monitor("Now Moving:");
    mp_monitor_clear_path();
    set_controls_sensitive(false);
    move_job = MoveJob{};
    move_job.pane = index;
    move_job.destination = *dest;
    for (const auto& n : selected_names(index))
        move_job.entries.push_back(n);
    engine_hooks().mp_monitor_set_path = mp_monitor_set_path;
    XtAppAddWorkProc(app().context, move_work_proc, nullptr);
}

} // namespace tarvo
