// The General Settings dialog: the six switches and the network timeout,
// changed in memory at once, stored by OK and restored from the file by Cancel.
#include "client_window.h"
#include "general_settings.h"

#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <cstdint>
#include <cstdlib>

namespace {

// Builds the dialog over the live options and applies each edit as it is made: a toggle flips its
// bit in the flags, the text field stores the timeout. OK therefore has nothing to collect; it
// compares memory with the file to learn what must be redrawn, and saves. Cancel loads the file
// over memory instead. Both buttons get the same heap-allocated box, and the one pressed destroys
// the dialog and frees it.
struct Toggle {
    const char* label;
    std::uint32_t bit;
};

// The order here is the order on screen; each row is tied to its flag by the bit alone, so rows
// can move freely.
const Toggle kToggles[] = {
    {"Show connection messages", kOptShowMessages},
    {"Use Large font for directory listing", kOptLargeFont},
    {"Don't show hidden local files", kOptHideLocalDot},
    {"Don't show hidden remote files", kOptHideRemoteDot},
    {"Don't crop long filenames", kOptNoCrop},
    {"RTMode Enabled", kOptRTMode},
};

const char kInfoText[] =
    "RTMode means reliable transfer mode. If enabled and no data is recieved\n"
    "during a transfer within the time amount specified by 'Network Timeout',\n"
    "an attempt is made to redial the site and continue the transfer if the\n"
    "remote system is supported. This feature is buggy, use at YOUR OWN RISK!";

struct SettingsBox {
    MainState* state;
    Widget dialog;
};

// Both sides keep their own copy of the hide flag, so this has to follow each change of the flags,
// by a toggle or by Cancel.
void HideSettings(MainState& state) {
    state.localState.hideDotFiles = (state.options.flags & kOptHideLocalDot) ? 1 : 0;
    state.remoteState.hideDotFiles = (state.options.flags & kOptHideRemoteDot) ? 1 : 0;
}

void ToggleChanged(Widget, XtPointer data, XtPointer call) {
    MainState& state = *TheState();
    // The client data is the bit itself, packed into the pointer, not an address.
    auto bit = std::uint32_t(reinterpret_cast<std::uintptr_t>(data));
    if (static_cast<XmToggleButtonCallbackStruct*>(call)->set)
        state.options.flags |= bit;
    else
        state.options.flags &= ~bit;
    HideSettings(state);
}

void TimeChanged(Widget w, XtPointer, XtPointer) {
    char* text = XmTextFieldGetString(w);
    // Runs on each edit, so typing 45 into an empty field stores 4 and then 45; an empty field
    // gives 0.
    TheState()->options.networkTimeout = std::int32_t(std::atoi(text ? text : ""));
    XtFree(text);
}

void CloseSettings(SettingsBox* box) {
    // The parent is the dialog shell that XmCreateFormDialog made; destroying it takes the form
    // and its children along.
    XtDestroyWidget(XtParent(box->dialog));
    delete box;
}

void SettingsOk(Widget, XtPointer data, XtPointer) {
    auto* box = static_cast<SettingsBox*>(data);
    // Taken out before CloseSettings deletes the box.
    MainState& state = *box->state;
    CloseSettings(box);
    Options stored;
    // Read before the save overwrites it: afterwards the file and memory would show no difference.
    LoadOptionsOrExit(stored);
    SaveOptionsOrExit(state.options);
    // Leaves just the bits that differ: 0x02 stored and 0x0A in memory give 0x08, so only the
    // local side is refreshed.
    std::uint32_t changed = stored.flags ^ state.options.flags;
    if (changed & kOptHideLocalDot) RefreshLocal(state, ".");
    if ((changed & kOptHideRemoteDot) && state.connected) RefreshRemote(state);
    // Font and cropping change how rows look, so the rows are rebuilt without a refresh.
    if (changed & (kOptLargeFont | kOptNoCrop)) {
        RebuildRows(state, state.local);
        if (state.connected) RebuildRows(state, state.remote);
    }
}

void SettingsCancel(Widget, XtPointer data, XtPointer) {
    auto* box = static_cast<SettingsBox*>(data);
    MainState& state = *box->state;
    CloseSettings(box);
    // Brings back the flags and the timeout as last saved; the copies on both sides must then be
    // set again.
    LoadOptionsOrExit(state.options);
    HideSettings(state);
}

} // namespace

void GeneralSettings(MainState& state) {
    auto* box = new SettingsBox{&state, nullptr};
    Arg args[5];
    XtSetArg(args[0], XmNnoResize, True);
    // Otherwise Motif would unmanage the form by itself when a button is activated; here the
    // button handlers close it.
    XtSetArg(args[1], XmNautoUnmanage, False);
    XtSetArg(args[2], XmNwidth, 500);
    XtSetArg(args[3], XmNheight, 350);
    XtSetArg(args[4], XmNresizePolicy, XmRESIZE_NONE);
    Widget d = XmCreateFormDialog(state.mainWindow, const_cast<char*>("General Settings"), args, 5);
    box->dialog = d;
    XtVaSetValues(XtParent(d), XmNtitle, "General Settings", nullptr);
    XtVaCreateManagedWidget("Network Timeout:", xmLabelWidgetClass, d, XmNalignment,
                            XmALIGNMENT_END, XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 10,
                            XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_POSITION,
                            XmNrightPosition, 50, nullptr);
    // Typing stops at five characters, which keeps the number TimeChanged parses at 99999 or less.
    Widget time =
        XtVaCreateManagedWidget("time", xmTextFieldWidgetClass, d, XmNcolumns, 5, XmNmaxLength, 5,
                                XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 10,
                                XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 50, nullptr);
    std::string timeout = std::to_string(state.options.networkTimeout);
    XmTextFieldSetString(time, const_cast<char*>(timeout.c_str()));
    Widget frame = XtVaCreateManagedWidget(
        "frame1", xmFrameWidgetClass, d, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, time,
        XmNtopOffset, 10, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 5, XmNrightAttachment,
        XmATTACH_FORM, XmNrightOffset, 5, nullptr);
    XtVaCreateManagedWidget("Toggles", xmLabelWidgetClass, frame, XmNchildType, XmFRAME_TITLE_CHILD,
                            nullptr);
    Widget rowcol = XtVaCreateManagedWidget("rowcol", xmRowColumnWidgetClass, frame, XmNorientation,
                                            XmVERTICAL, nullptr);
    for (const Toggle& t : kToggles) {
        Widget b = XtVaCreateManagedWidget(t.label, xmToggleButtonWidgetClass, rowcol,
                                           XmNindicatorType, XmN_OF_MANY, XmNset,
                                           (state.options.flags & t.bit) ? True : False, nullptr);
        XtAddCallback(b, XmNvalueChangedCallback, ToggleChanged,
                      reinterpret_cast<XtPointer>(std::uintptr_t(t.bit)));
    }
    // This call turns each line feed in the text into a line break of the label.
    XmString info =
        XmStringCreateLtoR(const_cast<char*>(kInfoText), const_cast<char*>(XmFONTLIST_DEFAULT_TAG));
    XtVaCreateManagedWidget("info", xmLabelWidgetClass, d, XmNlabelString, info, XmNtopAttachment,
                            XmATTACH_WIDGET, XmNtopWidget, frame, XmNleftAttachment, XmATTACH_FORM,
                            XmNrightAttachment, XmATTACH_FORM, nullptr);
    // The label made its own copy when it was created.
    XmStringFree(info);
    Widget ok = XtVaCreateManagedWidget(
        "OK", xmPushButtonWidgetClass, d, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 20,
        XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 40, XmNbottomAttachment,
        XmATTACH_FORM, XmNbottomOffset, 10, nullptr);
    Widget cancel = XtVaCreateManagedWidget(
        "Cancel", xmPushButtonWidgetClass, d, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition,
        60, XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 80, XmNbottomAttachment,
        XmATTACH_FORM, XmNbottomOffset, 10, nullptr);
    // Added after the field got its first text, so that filling it does not count as an edit.
    XtAddCallback(time, XmNvalueChangedCallback, TimeChanged, nullptr);
    XtAddCallback(ok, XmNactivateCallback, SettingsOk, box);
    XtAddCallback(cancel, XmNactivateCallback, SettingsCancel, box);
    // Managing the form pops up its shell, so it comes last, with the children and callbacks in
    // place.
    XtManageChild(d);
}
