// The About dialog, the splash window shown while the client starts, and
// the banner at the top of the log.
#include "help.h"

#include "app.h"
#include "diag_log.h"
#include "dialog_utils.h"
#include "log_window.h"
#include "main_window.h"
#include "startup_picture.h"

#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/SelectioB.h>

#include <chrono>
#include <thread>

namespace tarvo {

namespace {

// Null while no About dialog is open; show_about and close_about both test it.
Widget about_dialog;
// Made anew for each dialog and freed when it closes; the label only refers to it.
Pixmap about_picture;

// Zero when no splash is up, which lets end_splash be called without one.
Window splash_window;
Cursor splash_cursor;
std::chrono::steady_clock::time_point splash_drawn;

// The splash cursor: a pointing arrow, hot spot at its tip on the right.
const unsigned char cursor_bits[] = {
    0x00, 0x00, 0x00, 0x08, 0x00, 0x18, 0x00, 0x38, 0xfe, 0x7f, 0xfe, 0xff, 0xfe, 0x7f, 0xfe, 0xff,
    0xfe, 0x7f, 0x00, 0x38, 0x00, 0x18, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Ends the dialog for both buttons and the window manager's close, then opens the help topic if
// asked. Without an open dialog it does nothing.
void close_about(bool more) {
    if (!about_dialog) return;
    // The parent is the shell Motif made around the prompt box, and destroying it takes the box
    // along. Inside a callback Xt puts off the real destruction, so the pointer is cleared at once
    // and a new dialog can be built.
    XtDestroyWidget(XtParent(about_dialog));
    about_dialog = nullptr;
    XFreePixmap(app().display, about_picture);
    about_picture = 0;
    if (more) show_help_topic("About QOST TARVO");
}

void cb_close(Widget, XtPointer, XtPointer) {
    close_about(false);
}
void cb_more(Widget, XtPointer, XtPointer) {
    close_about(true);
}

} // namespace

void show_about() {
    set_status_ok();
    // One About dialog at a time: a second pick brings the open one up.
    if (about_dialog) {
        XtManageChild(about_dialog);
        XRaiseWindow(app().display, XtWindow(XtParent(about_dialog)));
        return;
    }
    Arg a[1];
    // Motif would otherwise unmanage the dialog on a button press; here close_about alone decides
    // when it goes.
    XtSetArg(a[0], XmNautoUnmanage, False);
    about_dialog = XmCreatePromptDialog(app().toplevel, (char*)"about", a, 1);
    // Only the frame of the prompt dialog is wanted: without label, text field and OK, the Cancel
    // and Help buttons remain.
    XtUnmanageChild(XmSelectionBoxGetChild(about_dialog, XmDIALOG_SELECTION_LABEL));
    XtUnmanageChild(XmSelectionBoxGetChild(about_dialog, XmDIALOG_TEXT));
    XtUnmanageChild(XmSelectionBoxGetChild(about_dialog, XmDIALOG_OK_BUTTON));
    XtAddCallback(about_dialog, XmNcancelCallback, cb_close, nullptr);
    XtAddCallback(about_dialog, XmNhelpCallback, cb_more, nullptr);
    set_wm_close(about_dialog, cb_close, nullptr);
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, about_dialog, NULL);
    Widget frame = XtVaCreateManagedWidget("frame", xmFrameWidgetClass, form, XmNshadowType,
                                           XmSHADOW_IN, XmNtopAttachment, XmATTACH_FORM,
                                           XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment,
                                           XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, NULL);
    about_picture = make_startup_picture();
    XtVaCreateManagedWidget("startup", xmLabelWidgetClass, frame, XmNlabelType, XmPIXMAP,
                            XmNlabelPixmap, about_picture, NULL);
    // Managed last, so the dialog pops up with its contents already in place and laid out.
    XtManageChild(about_dialog);
    register_cursor_window(XtParent(about_dialog));
}

void show_splash() {
    Display* d = app().display;
    int scr = app().screen;
    int sw = DisplayWidth(d, scr), sh = DisplayHeight(d, scr);
    unsigned long black = BlackPixel(d, scr), white = WhitePixel(d, scr), bg = white;
    if (is_color_screen()) {
        XColor c;
        Colormap cmap = DefaultColormap(d, scr);
        // White stays the background on a screen without colour, or when grey76 cannot be parsed
        // or allocated.
        if (XParseColor(d, cmap, "grey76", &c) && XAllocColor(d, cmap, &c)) bg = c.pixel;
    }
    XSetWindowAttributes at;
    // Keeps the window manager from decorating or moving the splash.
    at.override_redirect = True;
    at.event_mask = ExposureMask;
    at.background_pixel = bg;
    at.border_pixel = black;
    splash_window =
        XCreateWindow(d, app().root, (sw - PICTURE_WIDTH) / 2, (sh - PICTURE_HEIGHT) / 2, 496, 180,
                      1, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWEventMask | CWBackPixel | CWBorderPixel, &at);
    // The same bitmap serves as shape and mask, so only the foreground colour is ever seen.
    Pixmap shape = XCreateBitmapFromData(d, splash_window, (const char*)cursor_bits, 16, 16);
    XColor fg_c{}, bg_c{};
    fg_c.pixel = black;
    bg_c.pixel = white;
    // The cursor call uses the red, green and blue values, not the pixel, so they are looked up
    // first.
    XQueryColor(d, DefaultColormap(d, scr), &fg_c);
    XQueryColor(d, DefaultColormap(d, scr), &bg_c);
    splash_cursor = XCreatePixmapCursor(d, shape, shape, &fg_c, &bg_c, 15, 7);
    XFreePixmap(d, shape);
    XDefineCursor(d, splash_window, splash_cursor);
    Pixmap picture = make_startup_picture();
    XMapRaised(d, splash_window);
    XEvent ev;
    // Drawing into a window that is not yet visible would be lost, so this blocks until the server
    // reports the first exposure.
    XWindowEvent(d, splash_window, ExposureMask, &ev);
    XClearWindow(d, splash_window);
    GC gc = XCreateGC(d, splash_window, 0, nullptr);
    XSetForeground(d, gc, black);
    // Two nested outlines make a border two pixels thick: they start at 3 and 4, and the picture
    // follows at 5.
    XDrawRectangle(d, splash_window, gc, 3, 3, 489, 173);
    XDrawRectangle(d, splash_window, gc, 4, 4, 487, 171);
    XCopyArea(d, picture, splash_window, gc, 0, 0, PICTURE_WIDTH, PICTURE_HEIGHT, 5, 5);
    XFreeGC(d, gc);
    XFreePixmap(d, picture);
    // Waits until the server has handled the drawing, so the display time counts from a picture
    // that is really up.
    XSync(d, False);
    splash_drawn = std::chrono::steady_clock::now();
}

void end_splash() {
    if (!splash_window) return;
    // Keeps the splash up for more than two seconds, checked in steps of one. If 0.5 seconds have
    // passed, it sleeps twice and goes on at about 2.5; after three seconds of start-up it does
    // not wait at all.
    while (std::chrono::steady_clock::now() - splash_drawn <= std::chrono::seconds(2))
        std::this_thread::sleep_for(std::chrono::seconds(1));
    XDestroyWindow(app().display, splash_window);
    XFreeCursor(app().display, splash_cursor);
    splash_window = 0;
}

void log_banner() {
    append_to_log("QOST TARVO Version 2.0.4 - two-pane FTP client of the QOST desktop tools\n");
    append_to_log("Written for the QOST distribution; see \"Help\" for how to use it.\n");
    // Appended text may leave the view at the end of the log, so it is moved back to show the
    // banner from its first line.
    scroll_log_to_top();
}

} // namespace tarvo
