// Process-wide state of the Motif front end: the toolkit handles, the busy
// cursor stack, the modal flag and child-process handling.
#pragma once
#include <X11/Intrinsic.h>

namespace tarvo {

struct App {
    XtAppContext context = nullptr;
    Widget toplevel = nullptr;
    Display* display = nullptr;
    int screen = 0;
    int depth = 0;
    Visual* visual = nullptr;
    Window root = 0;
};
App& app();

void push_busy_cursor();
void push_normal_cursor();
void pop_cursor();
void register_cursor_window(Widget w);
int cursor_stack_depth();

void cb_set_modal_flag(Widget w, XtPointer value, XtPointer call);
int modal_flag();
bool is_color_screen();

Boolean startup_work_proc(XtPointer);
void sigchld_handler(int);

// Waits (dispatching events) until *answer is set.
void wait_for_answer(const int& answer);

int tarvo_main(int argc, char** argv);

} // namespace tarvo
