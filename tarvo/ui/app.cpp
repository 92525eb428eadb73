// Start-up, the main loop and the process-wide services of the front end.
#include "app.h"

#include "connect_dialogs.h"
#include "control_conn.h"
#include "dialog_utils.h"
#include "fallback_resources.h"
#include "fatal.h"
#include "main_window.h"
#include "other_modules.h"
#include "pane.h"
#include "pane_view.h"
#include "prefs.h"
#include "ui_hooks.h"
#include "view_records.h"
#include "viewer_map.h"

#include <X11/cursorfont.h>
#include <Xm/PanedW.h>
#include <Xm/Xm.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace tarvo {

namespace {

// Runs the front end from start-up into the Xt main loop and keeps the toolkit handles, the cursor
// stack and the modal flag that dialogs share. tarvo_main loads preferences and records first,
// then opens the display, builds and realizes the main window, fills both panes and enters the
// loop. Cursor changes are pushed and popped in pairs, and the top of the stack is what the
// registered, realized windows show.
std::vector<std::pair<unsigned, Cursor>> cursor_stack;
std::vector<Widget> cursor_windows;
int modal = 0;

// A cursor of 0 removes a window's own cursor, so that it shows its parent's again. Unrealized
// widgets are skipped because they have no X window yet.
void define_on_all(Cursor c) {
    for (Widget w : cursor_windows)
        if (XtIsRealized(w)) {
            if (c)
                XDefineCursor(app().display, XtWindow(w), c);
            else
                XUndefineCursor(app().display, XtWindow(w));
        }
}

void push_cursor(unsigned shape) {
    if (!app().display) return;
    Cursor c = XCreateFontCursor(app().display, shape);
    // Compared before the push, while back() is still the shape on show. A watch pushed over a
    // watch adds an entry, so that its pop has something to remove, but the windows are left
    // alone.
    bool same = !cursor_stack.empty() && cursor_stack.back().first == shape;
    cursor_stack.push_back({shape, c});
    if (same) return;
    XSync(app().display, False);
    define_on_all(c);
    // Makes the server show the cursor before the caller starts work that may not return to the
    // event loop for a while.
    XSync(app().display, False);
}

void install_child_handler() {
    struct sigaction sa {};
    sa.sa_handler = sigchld_handler;
    sigemptyset(&sa.sa_mask);
    // System calls that can be restarted resume after a child ends instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGCHLD, &sa, nullptr);
}

} // namespace

App& app() {
    static App a;
    return a;
}

void push_busy_cursor() {
    push_cursor(XC_watch);
}
void push_normal_cursor() {
    push_cursor(XC_left_ptr);
}

void pop_cursor() {
    if (cursor_stack.empty() || !app().display) return;
    auto [shape, cursor] = cursor_stack.back();
    cursor_stack.pop_back();
    // Windows are touched only when the shape changes: popping an arrow that lies on a watch
    // restores the watch, popping one of two watches changes nothing.
    if (!cursor_stack.empty() && cursor_stack.back().first != shape)
        define_on_all(cursor_stack.back().second);
    else if (cursor_stack.empty())
        define_on_all(0);
    // The server keeps a freed cursor alive while a window still uses it.
    XFreeCursor(app().display, cursor);
    XSync(app().display, False);
}

int cursor_stack_depth() {
    return static_cast<int>(cursor_stack.size());
}

void register_cursor_window(Widget w) {
    // A repeated registration is ignored, so a dialog can register each time it opens.
    for (Widget x : cursor_windows)
        if (x == w) return;
    cursor_windows.push_back(w);
    if (!cursor_stack.empty() && XtIsRealized(w))
        XDefineCursor(app().display, XtWindow(w), cursor_stack.back().second);
}

void cb_set_modal_flag(Widget, XtPointer value, XtPointer) {
    int v = static_cast<int>(reinterpret_cast<long>(value));
    // The flag has to change with each call; setting the value it already holds is treated as a
    // program error.
    if (v == modal) fatal_error("Bug in cb_set_modal_flag()\n");
    modal = v;
}

int modal_flag() {
    return modal;
}

bool is_color_screen() {
    const App& a = app();
    // An 8-plane PseudoColor screen counts as colour, an 8-plane GrayScale one does not.
    if (!a.visual || a.depth < 8) return false;
    int cls = a.visual->c_class;
    return cls != StaticGray && cls != GrayScale;
}

void wait_for_answer(const int& answer) {
    // The reference lets the loop see what a callback stores during XtAppProcessEvent, which
    // blocks while nothing is pending.
    while (answer == 0)
        XtAppProcessEvent(app().context, XtIMAll);
}

// Every child that has ended is collected, so viewers that end together
// all get their directories removed.
void sigchld_handler(int) {
    reap_children();
}

static void install_ui_hooks() {
    UiHooks& h = ui_hooks();
    h.set_status_error = set_status_error;
    h.ring_bell = ring_bell;
    h.push_busy_cursor = push_busy_cursor;
    h.push_normal_cursor = push_normal_cursor;
    h.pop_cursor = pop_cursor;
    h.x_fd = [] { return app().display ? ConnectionNumber(app().display) : -1; };
    // Xlib reads every event that has arrived into its queue at once; the
    // socket then stays quiet, so the rest of a burst (exposures after a
    // dialog closes) is handled now rather than at the next arrival.
    h.process_x_event = [] {
        // The limit hands control back even when events keep arriving.
        for (int i = 0; i < 256 && XtAppPending(app().context); ++i)
            XtAppProcessEvent(app().context, XtIMAll);
    };
    // Moves and resizes too, so that what is repainted has its new size.
    h.process_exposures = [] {
        XEvent ev;
        // Key and button events stay queued, so repainting does not run user commands.
        while (XCheckMaskEvent(app().display, ExposureMask | StructureNotifyMask, &ev))
            XtDispatchEvent(&ev);
        XFlush(app().display);
    };
    h.ask_password = [](void* over) { return ask_password(over); };
    h.ask_account = [](void* over) { return ask_account(over); };
}

int tarvo_main(int argc, char** argv) {
    if (!std::getenv("HOME")) fatal_error("Environment variable HOME not set");
    if (std::string bug = initialize_prefs(); !bug.empty()) fatal_error(bug);
    if (std::string failure = read_prefs_from_file(); !failure.empty()) fatal_error(failure);
    read_viewer_map();
    read_cache_file();
    init_pane_records();
    install_ui_hooks();

    App& a = app();
    a.toplevel =
        XtVaAppInitialize(&a.context, "Tarvo", nullptr, 0, &argc, argv, fallback_resources(), NULL);
    a.display = XtDisplay(a.toplevel);
    a.screen = DefaultScreen(a.display);
    a.depth = DefaultDepth(a.display, a.screen);
    a.visual = DefaultVisual(a.display, a.screen);
    a.root = RootWindowOfScreen(XtScreen(a.toplevel));

    set_wm_close(a.toplevel, cb_quit, nullptr);
    intern_openlook_atoms();
    show_splash();
    build_main_window();
    end_splash();

    XtRealizeWidget(a.toplevel);
    register_cursor_window(a.toplevel);
    XtVaSetValues(main_widgets().paned, XmNpaneMinimum, 1, NULL);

    for (int p = 0; p < 2; ++p) {
        if (refresh_pane(p, false) < 0) fatal_error("Major problem during initialization");
        update_host_label(p);
        update_pane_sensitivity(p);
        update_dirname_menu(p);
    }
    update_copy_buttons();
    if (pref_int(PREF_Left_Auto_Local_Login)) connect_to_local(0);
    if (pref_int(PREF_Right_Auto_Local_Login)) connect_to_local(1);

    // Writing to a closed connection then fails with EPIPE instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    static XtActionsRec actions[] = {{(char*)"ResizeDirtable", resize_dirtable_action},
                                     {(char*)"DirtableMouse", dirtable_mouse_action}};
    XtAppAddActions(a.context, actions, XtNumber(actions));
    set_icon_pixmap();
    log_banner();
    // Xt runs a work procedure when no events are pending, so this waits until the main loop is
    // idle.
    XtAppAddWorkProc(a.context, startup_work_proc, nullptr);
    install_child_handler();
    XtAppMainLoop(a.context);
    return 0;
}

} // namespace tarvo
