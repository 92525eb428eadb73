// dimvane: fades the whole screen by scaling the VGA DAC palette, under the
// control of a scrollbar.  Installed set-user-id root for the port access,
// which it takes first and then gives the rights up.
#include "Palette.h"

#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xaw/Scrollbar.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace dimvane;

namespace {

std::unique_ptr<PortIO> io;
Palette palette;
Widget valueLabel;

String fallbackResources[] = {
    const_cast<char*>("*literal.label: Brightness"),
    const_cast<char*>("*quit_button.label: Quit"),
    const_cast<char*>("*scrollbar.orientation: horizontal"),
    const_cast<char*>("*scrollbar.length: 200"),
    const_cast<char*>("*scrollbar.thickness: 20"),
    nullptr,
};

void showLevel(int level) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", level);
    Arg arg;
    XtSetArg(arg, XtNlabel, text);
    XtSetValues(valueLabel, &arg, 1);
}

[[noreturn]] void restoreAndExit() {
    palette.writeScaled(*io, fullLevel);
    std::exit(0);
}

void jump(Widget, XtPointer, XtPointer callData) {
    float position = *static_cast<float*>(callData);
    int level = levelFromPosition(position);
    showLevel(level);
    palette.writeScaled(*io, level);
}

void scroll(Widget, XtPointer, XtPointer) {}
void quitButton(Widget, XtPointer, XtPointer) {
    restoreAndExit();
}
void quitAction(Widget, XEvent*, String*, Cardinal*) {
    restoreAndExit();
}

XtActionsRec actions[] = {{const_cast<char*>("quit"), quitAction}};

void dropPrivileges() {
    // Every step is checked: running on with root rights by mistake is
    // worse than not running.
    gid_t gid = getgid();
    uid_t uid = getuid();
    if (setgid(gid) != 0 || setuid(uid) != 0 || getegid() != gid || geteuid() != uid ||
        (uid != 0 && setuid(0) == 0)) {
        std::fputs("dimvane: can't drop privileges\n", stderr);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    io = makePortIO();
    for (unsigned port : {readIndexPort, writeIndexPort, dataPort})
        if (!io->permit(port)) XtError("can't set i/o permissions");
    dropPrivileges();

    XtAppContext app;
    Widget toplevel =
        XtAppInitialize(&app, "dimvane", nullptr, 0, &argc, argv, fallbackResources, nullptr, 0);
    XtAppAddActions(app, actions, XtNumber(actions));

    Widget form = XtCreateManagedWidget("mainForm", formWidgetClass, toplevel, nullptr, 0);
    Widget literal = XtCreateManagedWidget("literal", labelWidgetClass, form, nullptr, 0);
    Arg args[2];
    XtSetArg(args[0], XtNfromHoriz, literal);
    XtSetArg(args[1], XtNlabel, "063"); // nearest integer of 100 / (100 / 63)
    valueLabel = XtCreateManagedWidget("value", labelWidgetClass, form, args, 2);
    XtSetArg(args[0], XtNfromHoriz, valueLabel);
    Widget scrollbar = XtCreateManagedWidget("scrollbar", scrollbarWidgetClass, form, args, 1);
    XtAddCallback(scrollbar, XtNjumpProc, jump, nullptr);
    XtAddCallback(scrollbar, XtNscrollProc, scroll, nullptr);
    XawScrollbarSetThumb(scrollbar, 1.0f, -1.0f); // the start level is the full one
    XtSetArg(args[0], XtNfromVert, literal);
    Widget quit = XtCreateManagedWidget("quit_button", commandWidgetClass, form, args, 1);
    XtAddCallback(quit, XtNcallback, quitButton, nullptr);

    XtRealizeWidget(toplevel);

    palette.save(*io);
    // Only Quit restores: ended any other way (the window manager, a signal)
    // the screen stays at its last level, one run of dimvane away from back.
    XtAppMainLoop(app);
    return 0;
}
