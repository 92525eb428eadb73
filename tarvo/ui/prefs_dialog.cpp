// Preferences dialog (see prefs_dialog.h).
#include "prefs_dialog.h"

#include "app.h"
#include "dialog_utils.h"
#include "fatal.h"
#include "main_window.h"
#include "other_modules.h"
#include "prefs.h"

#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Scale.h>
#include <Xm/ScrolledW.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>
#include <Xm/ToggleBG.h>

namespace tarvo {

namespace {

// Null until create_prefs_dialog has run. OK and Cancel only unmanage the dialog, so the same
// widgets serve every later opening.
Widget dialog;
// The widgets of one preference. Only the member that fits its kind is set and the others stay
// null, so the kind must be checked before use. An option can have at most four choices.
struct Controls {
    Widget toggles[4] = {};
    Widget text = nullptr;
    Widget scale = nullptr;
};
// Indexed by preference id, not by the position in the dialog.
Controls controls[NUM_PREFS];

void cb_label_help(Widget, XtPointer client, XtPointer) {
    int id = static_cast<int>(reinterpret_cast<long>(client));
    // The text handed to show_help_text must outlive this call, so each preference keeps its own
    // static string. It stays valid until help for the same id is asked for again.
    static std::string topics[NUM_PREFS];
    topics[id] = pref_label(id);
    show_help_text(topics[id].c_str(), pref(id).help);
}

void cb_ok(Widget, XtPointer, XtPointer) {
    set_status_ok();
    apply_prefs();
    XtUnmanageChild(dialog);
}
void cb_apply(Widget, XtPointer, XtPointer) {
    set_status_ok();
    apply_prefs();
}
void cb_cancel(Widget, XtPointer, XtPointer) {
    set_status_ok();
    // Puts the stored values back into the controls, so edits that were not applied are dropped.
    // Closing the window through the window manager comes here too.
    display_current_prefs();
    XtUnmanageChild(dialog);
}
void cb_help(Widget, XtPointer, XtPointer) {
    set_status_ok();
    show_help_topic("Tarvo Preferences");
}

// The edges are positions in the form's fraction base, which the action area sets to 100: 5 and 20
// make a button from 5% to 20% of the width.
Widget action_button(Widget area, const char* name, int left, int right, XtCallbackProc cb) {
    Widget b = XtVaCreateManagedWidget(
        name, xmPushButtonWidgetClass, area, XmNdefaultButtonShadowThickness, 1, XmNmarginHeight, 4,
        XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, left, XmNrightAttachment,
        XmATTACH_POSITION, XmNrightPosition, right, XmNtopAttachment, XmATTACH_FORM,
        XmNbottomAttachment, XmATTACH_FORM, NULL);
    XtAddCallback(b, XmNactivateCallback, cb, nullptr);
    return b;
}

} // namespace

void create_prefs_dialog() {
    if (dialog) return;
    Arg a[1];
    // By default Motif takes a form dialog down when one of its buttons is pressed. Apply and Help
    // must leave it open, so the callbacks close it themselves where that is wanted.
    XtSetArg(a[0], XmNautoUnmanage, False);
    dialog = XmCreateFormDialog(app().toplevel, (char*)"prefs", a, 1);
    Widget area =
        XtVaCreateManagedWidget("actionArea", xmFormWidgetClass, dialog, XmNmarginHeight, 10,
                                XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                XmNbottomAttachment, XmATTACH_FORM, XmNfractionBase, 100, NULL);
    action_button(area, "okButton", 5, 20, cb_ok);
    action_button(area, "applyButton", 30, 45, cb_apply);
    action_button(area, "cancelButton", 55, 70, cb_cancel);
    action_button(area, "helpButton", 80, 95, cb_help);
    // The layout is built from the bottom up, because an attachment needs a widget that exists:
    // the separator sits on the action area, and the scrolled window on the separator.
    Widget sep =
        XtVaCreateManagedWidget("separator", xmSeparatorWidgetClass, dialog, XmNleftAttachment,
                                XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, area, NULL);
    Widget sw = XtVaCreateManagedWidget(
        "scrolledWindow", xmScrolledWindowWidgetClass, dialog, XmNscrollingPolicy, XmAUTOMATIC,
        XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 10, XmNleftAttachment, XmATTACH_FORM,
        XmNleftOffset, 10, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 10,
        XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, sep, XmNbottomOffset, 10, NULL);
    Dimension sw_width = 0;
    XtVaGetValues(sw, XmNwidth, &sw_width, NULL);
    // The row width follows the scrolled window, less 41 pixels. A width of 500 gives 459, while
    // 120 would give 79, which is under 100 and so becomes 406.
    int W = static_cast<int>(sw_width) - 41;
    if (W < 100) W = 406;
    Widget rc = XtVaCreateManagedWidget("rowColumn", xmRowColumnWidgetClass, sw, NULL);
    // The text fields take their colour from the trough of this scroll bar.
    Widget sw_bar = nullptr;
    XtVaGetValues(sw, XmNverticalScrollBar, &sw_bar, NULL);
    for (int pos = 0; pos < NUM_PREFS; ++pos) {
        // Rows appear in display order, but the controls and the callback data use the id, so the
        // order can change without affecting either.
        int id = pref_at_position(pos);
        Preference& p = pref(id);
        XtPointer client = reinterpret_cast<XtPointer>(static_cast<long>(id));
        Widget frame = XtVaCreateManagedWidget("frame", xmFrameWidgetClass, rc, NULL);
        Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, frame, XmNwidth, W, NULL);
        std::string label = pref_label(id);
        XmString ls = XmStringCreateSimple((char*)label.c_str());
        Widget lw = XtVaCreateManagedWidget("label", xmLabelWidgetClass, form, XmNlabelString, ls,
                                            XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 6,
                                            XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
                                            XmATTACH_FORM, NULL);
        XmStringFree(ls);
        // A label has no activate callback, so a press of button 1 is mapped to the Help action.
        // That runs the help callback added next, with the preference id as client data.
        XtOverrideTranslations(lw, XtParseTranslationTable("<Btn1Down>:  Help()"));
        XtAddCallback(lw, XmNhelpCallback, cb_label_help, client);
        // Puts a control in the right part of the row, from 44% of the width to the edge. The
        // offset is the margin at the top, right and bottom.
        auto place = [&](Widget w, int offset) {
            XtVaSetValues(w, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 44,
                          XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, offset,
                          XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, offset,
                          XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, offset, NULL);
        };
        switch (p.kind) {
        case PREF_OPTION: {
            Widget rf = XtVaCreateManagedWidget("radioBoxFrame", xmFrameWidgetClass, form, NULL);
            place(rf, 8);
            Widget box = XtVaCreateManagedWidget(
                "radioBox", xmRowColumnWidgetClass, rf, XmNisHomogeneous, True, XmNentryClass,
                xmToggleButtonGadgetClass, XmNpacking, XmPACK_NONE, XmNradioBehavior, True, NULL);
            // The toggles are placed by hand in two columns, which XmPACK_NONE allows. With W at
            // 406 the second column starts at 101, so four choices land at (0,0), (101,0), (0,20)
            // and (101,20). The 0.56 is the share of the row that place() leaves to the control.
            int odd_x = static_cast<int>((W * 0.56 - 7) * 0.46);
            for (size_t i = 0; i < p.choices.size(); ++i) {
                XmString cs = XmStringCreateSimple((char*)p.choices[i].word);
                controls[id].toggles[i] = XtVaCreateManagedWidget(
                    p.choices[i].word, xmToggleButtonGadgetClass, box, XmNlabelString, cs,
                    XmNmarginHeight, 0, XmNx, (Position)(i % 2 ? odd_x : 0), XmNy,
                    (Position)(20 * (i / 2)), NULL);
                XmStringFree(cs);
            }
            break;
        }
        case PREF_STRING:
            controls[id].text =
                XtVaCreateManagedWidget("textField", xmTextFieldWidgetClass, form, NULL);
            place(controls[id].text, 6);
            text_background(controls[id].text, sw_bar);
            break;
        case PREF_INTEGER:
            // The scale takes its limits from the preference, so the user cannot pick a value
            // outside them.
            controls[id].scale = XtVaCreateManagedWidget(
                "scale", xmScaleWidgetClass, form, XmNorientation, XmHORIZONTAL, XmNshowValue, True,
                XmNminimum, p.minimum, XmNmaximum, p.maximum, NULL);
            place(controls[id].scale, 6);
            break;
        }
    }
    set_wm_close(dialog, cb_cancel, nullptr);
    // Realizing the shell creates the windows without showing them. The dialog appears only when
    // open_prefs_dialog manages it.
    XtRealizeWidget(XtParent(dialog));
    set_openlook_properties(dialog);
}

void display_current_prefs() {
    // The controls exist only after create_prefs_dialog, so that has to be called first.
    if (!dialog) fatal_error("Bug in display_current_prefs()");
    for (int id = 0; id < NUM_PREFS; ++id) {
        Preference& p = pref(id);
        Controls& c = controls[id];
        switch (p.kind) {
        case PREF_OPTION: {
            bool found = false;
            for (size_t i = 0; i < p.choices.size(); ++i)
                if (p.choices[i].value == p.value) {
                    // The matching toggle is set before the others are cleared, so the radio box
                    // is not left without a set toggle in between. The others are cleared
                    // explicitly and without running callbacks.
                    XmToggleButtonGadgetSetState(c.toggles[i], True, True);
                    found = true;
                }
            // A stored value that matches none of the choices cannot be shown and ends the
            // program.
            if (!found) fatal_error("Bug in display_current_prefs() - Contact programmer\n");
            for (size_t i = 0; i < p.choices.size(); ++i)
                if (p.choices[i].value != p.value)
                    XmToggleButtonGadgetSetState(c.toggles[i], False, False);
            break;
        }
        case PREF_STRING:
            XmTextFieldSetString(c.text, (char*)p.text.c_str());
            break;
        case PREF_INTEGER:
            XmScaleSetValue(c.scale, p.value);
            break;
        }
    }
}

void apply_prefs() {
    // Marks the preferences as changed even if every control still shows its old value; nothing is
    // compared.
    set_prefs_changed();
    for (int id = 0; id < NUM_PREFS; ++id) {
        Preference& p = pref(id);
        Controls& c = controls[id];
        switch (p.kind) {
        case PREF_OPTION: {
            bool found = false;
            // Takes the first set toggle. The radio box should leave exactly one set, so finding
            // none is treated as a programming error.
            for (size_t i = 0; i < p.choices.size() && !found; ++i)
                if (XmToggleButtonGadgetGetState(c.toggles[i])) {
                    p.value = p.choices[i].value;
                    found = true;
                }
            if (!found) fatal_error("Bug in apply().  Contact programmer.\n");
            break;
        }
        case PREF_STRING: {
            // Motif returns an allocated copy that the caller must free, so the text is copied
            // into the preference first. XtFree accepts a null pointer.
            char* s = XmTextFieldGetString(c.text);
            p.text = s ? s : "";
            XtFree(s);
            break;
        }
        case PREF_INTEGER:
            // Written straight into the preference, so the new value is in force at once.
            XmScaleGetValue(c.scale, &p.value);
            break;
        }
    }
    update_pane_sensitivity(0);
    update_pane_sensitivity(1);
}

// The order is fixed: the controls must exist before they are filled, and they are filled before
// the dialog shows. Creation does nothing after the first call, while the values are loaded at
// each opening.
void open_prefs_dialog() {
    set_status_ok();
    create_prefs_dialog();
    display_current_prefs();
    XtManageChild(dialog);
    // The parent is the dialog's shell, which is registered so that cursor changes reach this
    // window too.
    register_cursor_window(XtParent(dialog));
}

} // namespace tarvo
