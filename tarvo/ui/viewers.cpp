// The built-in viewer windows, external viewers and their clean-up timer.
#include "viewers.h"

#include "app.h"
#include "decompress.h"
#include "dest_dir.h"
#include "diag_log.h"
#include "dialog_utils.h"
#include "fatal.h"
#include "help.h"
#include "main_window.h"
#include "view_records.h"
#include "viewer_map.h"
#include "write_all.h"

#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/Separator.h>
#include <Xm/Text.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tarvo {

namespace {

// Shows a file in a built-in text window or hands it to an external program, and keeps a record of
// its directory for later removal. view_file() expands the file if it can, adds the record and
// picks the viewer from the viewer map. Built-in windows are reused through pool, and closing one
// removes its directory. For external viewers a timer calls clean_up_view_dirs() at this interval,
// in milliseconds, for as long as that returns true.
constexpr unsigned long CLEANUP_INTERVAL = 15000;
bool timer_running = false;

// The widgets last for the whole run, while id and path belong to the file now shown. The id links
// the window to its view record.
struct Viewer {
    Widget dialog = nullptr, text = nullptr, save = nullptr;
    int id = 0;
    std::string path;
};
// all_viewers holds every window built, and pool holds those that are closed and free for reuse.
std::vector<Viewer*> all_viewers, pool;
std::optional<std::string> last_save_dir;

// An owned descriptor.
struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // Two owners of one descriptor would close it twice, and the second close could hit a file
    // opened in between.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An Xt timeout fires once, so it is armed again as long as there is work left. Once the flag is
// false, the next external viewer starts the timer anew.
void cleanup_tick(XtPointer, XtIntervalId*) {
    timer_running = clean_up_view_dirs();
    if (timer_running) XtAppAddTimeOut(app().context, CLEANUP_INTERVAL, cleanup_tick, nullptr);
}

// The window must not be in the pool already: a second entry would let two files share it. The id
// is still needed to remove the directory.
void close_viewer(Viewer* v) {
    XtUnmanageChild(v->dialog);
    v->path.clear();
    remove_view_dir(v->id);
    pool.push_back(v);
}

void cb_close(Widget, XtPointer client, XtPointer) {
    close_viewer(static_cast<Viewer*>(client));
}

void cb_help(Widget, XtPointer, XtPointer) {
    set_status_ok();
    show_help_topic("Built-in Viewer");
}

// Copies the shown file into dir under its own name; false after logging.
bool copy_shown_file(const std::string& from, const std::string& dir) {
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0) return false;
    // Adds a slash only where one is lacking, so "/a" and "/a/" give the same target.
    std::string to = dir + (dir.ends_with('/') ? "" : "/") + base_name(from);
    // A file of the same name is removed first, because O_EXCL below insists on creating a new
    // one. Finding none is the usual case and no error.
    if (::unlink(to.c_str()) != 0 && errno != ENOENT) return false;
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.fd < 0) return false;
    char buf[1024];
    for (;;) {
        ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        if (!write_all(out.fd, buf, static_cast<size_t>(n))) return false;
    }
    // Closed by hand because a write error may show up only now. The exchange leaves -1 behind, so
    // the destructor does not close it again.
    return ::close(std::exchange(out.fd, -1)) == 0;
}

void cb_save(Widget, XtPointer client, XtPointer) {
    auto* v = static_cast<Viewer*>(client);
    const char* home = std::getenv("HOME");
    auto dir =
        get_destination_dir(0, false, last_save_dir, std::string(home ? home : "/"), v->dialog);
    if (!dir) return;
    // Remembered before the copy, so the choice is kept even if saving fails.
    last_save_dir = *dir;
    // Checked after the directory is chosen and just before the path is used, since close_viewer()
    // empties the path and removes the directory.
    if (!has_view_record(v->id)) {
        report_warning("Viewer not present.  Unable to save file.");
        return;
    }
    std::string name = base_name(v->path);
    if (!copy_shown_file(v->path, *dir)) {
        log_local_error(-1, "");
        report_warning("Unable to save " + name);
        return;
    }
    append_to_log("*** Successfully saved file: " + name + "\n");
}

Viewer* build_viewer() {
    auto* v = new Viewer; // lives for the run, in the pool between uses
    all_viewers.push_back(v);
    // With the default, Motif would take the dialog down on a press of any of its buttons. Save
    // and Help must leave it up, and closing has to go through close_viewer().
    Arg a[1];
    XtSetArg(a[0], XmNautoUnmanage, False);
    v->dialog = XmCreateFormDialog(app().toplevel, (char*)"view", a, 1);
    auto button = [&](const char* name, int left, int right, XtCallbackProc cb) {
        Widget b = XtVaCreateManagedWidget(
            name, xmPushButtonWidgetClass, v->dialog, XmNbottomAttachment, XmATTACH_FORM,
            XmNbottomOffset, 10, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, left,
            XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, right, NULL);
        XtAddCallback(b, XmNactivateCallback, cb, v);
        return b;
    };
    v->save = button("saveButton", 20, 32, cb_save);
    button("closeButton", 44, 56, cb_close);
    button("helpButton", 68, 80, cb_help);
    Widget sep = XtVaCreateManagedWidget("separator", xmSeparatorWidgetClass, v->dialog,
                                         XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget,
                                         v->save, XmNbottomOffset, 8, XmNleftAttachment,
                                         XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, NULL);
    Arg t[4];
    XtSetArg(t[0], XmNeditable, False);
    XtSetArg(t[1], XmNeditMode, XmMULTI_LINE_EDIT);
    XtSetArg(t[2], XmNcursorPositionVisible, False);
    v->text = XmCreateScrolledText(v->dialog, (char*)"text", t, 3);
    // The layout grows from the bottom: buttons, separator, then the text, which takes the space
    // that is left.
    XtVaSetValues(XtParent(v->text), XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 8,
                  XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 8, XmNrightAttachment,
                  XmATTACH_FORM, XmNrightOffset, 8, XmNbottomAttachment, XmATTACH_WIDGET,
                  XmNbottomWidget, sep, XmNbottomOffset, 8, NULL);
    XtManageChild(v->text);
    slider_colours_vertical(v->text);
    slider_colours_horizontal(v->text);
    set_wm_close(v->dialog, cb_close, v);
    return v;
}

// Shows the file in a window of the pool; its record already has the id.
void use_builtin_viewer(int id, const std::string& path) {
    // Opened before a window is taken, so a failure here leaves the pool as it was.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0) {
        log_local_error(-1, "");
        report_warning("Trouble accessing temporary view file");
        return;
    }
    Viewer* v = nullptr;
    if (!pool.empty()) {
        v = pool.back();
        pool.pop_back();
    } else {
        v = build_viewer();
    }
    v->id = id;
    v->path = path;
    XtVaSetValues(XtParent(v->dialog), XmNtitle, base_name(path).c_str(), NULL);
    // A window from the pool still holds the text of its last file.
    XmTextSetString(v->text, const_cast<char*>(""));
    std::string piece;
    char buf[1024];
    for (;;) {
        ssize_t n = ::read(fd.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            log_local_error(-1, "");
            report_warning("Trouble accessing temporary view file");
            // Gives the window back to the pool and removes the directory, as a normal close
            // would.
            close_viewer(v);
            return;
        }
        if (n == 0) break;
        // Every byte as 7-bit text; a NUL would end the toolkit's string.
        piece.assign(buf, static_cast<size_t>(n));
        for (char& c : piece) {
            // The top bit is dropped: 0xE9 becomes 0x69, the letter i, and 0x80 becomes 0 and so a
            // blank.
            c = static_cast<char>(c & 0x7f);
            if (c == 0) c = ' ';
        }
        XmTextInsert(v->text, XmTextGetLastPosition(v->text), piece.data());
    }
    // The view is put back to the start of the text after the pieces were added at its end.
    XmTextShowPosition(v->text, 0);
    XmTextSetTopCharacter(v->text, 0);
    XtManageChild(v->dialog);
    register_cursor_window(XtParent(v->dialog));
}

} // namespace

// Returns what launch_viewer() gives, which view_file() stores as the record's id, or 0 when no
// argument list could be made.
int use_external_viewer(int, const std::string& command, const std::string& path) {
    auto argv = viewer_argv(command, path);
    if (!argv) {
        report_warning("Can't launch viewer -- Bad execute line");
        return 0;
    }
    // The flag keeps a single timer going, however many viewers are started.
    if (!timer_running) {
        XtAppAddTimeOut(app().context, CLEANUP_INTERVAL, cleanup_tick, nullptr);
        timer_running = true;
    }
    return static_cast<int>(launch_viewer(*argv));
}

void view_file(int index, const std::string& path) {
    auto expanded = decompress_file(path);
    if (!expanded) report_warning("Unable to expand file for viewing.");
    // If expanding fails, the user is warned and the file is shown as it is.
    std::string shown = expanded ? *expanded : path;
    // The record is for the directory that holds the shown file: "/x/v1/a.txt" gives "/x/v1".
    std::string dir = shown.substr(0, shown.rfind('/'));
    ViewRecord& record = add_view_record(dir);
    std::string command = entry_command(choose_viewer_entry(viewer_map(), shown));
    // An entry with an empty command selects the built-in viewer.
    if (!command.empty()) {
        record.id = use_external_viewer(index, command, shown);
        return;
    }
    // The window's record has its id before the window can close again.
    record.id = next_builtin_id();
    use_builtin_viewer(record.id, shown);
}

void remove_view_dirs() {
    remove_all_view_dirs();
}

} // namespace tarvo
