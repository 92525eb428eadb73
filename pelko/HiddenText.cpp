// The hidden-text field: the widget's text is only asterisks, the typed
// characters live in the record and are overwritten when they are dropped.
#include "HiddenText.h"

#include <Xm/Text.h>
#include <Xm/Xm.h>
#include <algorithm>

namespace {

// The fill has to come before clear, which empties the range and would leave nothing to fill.
void Wipe(std::string& s) {
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

// Serves both callbacks. Return carries no edit, so it leaves at once. For an edit, the typed
// character is copied into real first and then replaced by "*" in the callback's own text, which
// is what the widget inserts; the other way round, real would collect asterisks.
void HiddenTextVerify(Widget, XtPointer data, XtPointer call) {
    auto* field = static_cast<HiddenText*>(data);
    auto* cbs = static_cast<XmTextVerifyCallbackStruct*>(call);
    if (cbs->reason == XmCR_ACTIVATE) return;
    const char* inserted = cbs->text ? cbs->text->ptr : nullptr;
    int length = cbs->text ? cbs->text->length : 0;
    if (!HiddenTextEdit(field->real, long(cbs->startPos), long(cbs->endPos), inserted, length)) {
        cbs->doit = False;
        return;
    }
    if (length == 1) cbs->text->ptr[0] = '*';
}

// Xt matches the procedure and the client data together, so the same &field must be given as when
// adding. Removing a pair that is not installed does nothing, which lets plain fields pass through
// here too.
void RemoveCallbacks(HiddenText& field) {
    XtRemoveCallback(field.widget, XmNmodifyVerifyCallback, HiddenTextVerify, &field);
    XtRemoveCallback(field.widget, XmNactivateCallback, HiddenTextVerify, &field);
}

void InstallCallbacks(HiddenText& field) {
    if (field.mode != 1) return;
    XtAddCallback(field.widget, XmNmodifyVerifyCallback, HiddenTextVerify, &field);
    XtAddCallback(field.widget, XmNactivateCallback, HiddenTextVerify, &field);
}

// The callbacks come off before the text is set, because XmTextSetString runs the modify-verify
// callback as well. InstallCallbacks then puts them back according to the current mode.
void HiddenTextReset(HiddenText& field) {
    Wipe(field.real);
    RemoveCallbacks(field);
    XmTextSetString(field.widget, const_cast<char*>(""));
    InstallCallbacks(field);
}

} // namespace

// Positions are clamped to the text, so a negative start counts as 0 and an end past the text as
// its size. For "abcd" with the range 1..3 and "x" inserted, "bc" goes and "axd" remains. Length 0
// is a plain deletion.
bool HiddenTextEdit(std::string& real, long start, long end, const char* inserted, int length) {
    if (length >= 2) return false;
    std::size_t from = std::min(std::size_t(std::max(start, 0L)), real.size());
    std::size_t to = std::min(std::size_t(std::max(end, 0L)), real.size());
    if (from < to) {
        // Overwrite what leaves the real text before it is dropped.
        std::fill(real.begin() + long(from), real.begin() + long(to), '\0');
        real.erase(from, to - from);
    }
    if (length == 1 && inserted) real.insert(from, 1, inserted[0]);
    return true;
}

HiddenText* HiddenTextWrap(Widget text, int mode) {
    auto* field = new HiddenText;
    field->widget = text;
    field->mode = mode;
    HiddenTextReset(*field);
    return field;
}

HiddenText* HiddenTextCreate(Widget parent, int mode) {
    Widget text = XtVaCreateManagedWidget("text_w", xmTextWidgetClass, parent, nullptr);
    return HiddenTextWrap(text, mode);
}

void HiddenTextSwitch(HiddenText& field, int mode) {
    field.mode = mode;
    HiddenTextReset(field);
}

// With the callbacks still on, a string of two or more stars would be refused by HiddenTextEdit as
// a paste.
void HiddenTextSet(HiddenText& field, const std::string& text) {
    RemoveCallbacks(field);
    if (field.mode == 1) {
        Wipe(field.real);
        field.real = text;
        std::string stars(text.size(), '*');
        XmTextSetString(field.widget, const_cast<char*>(stars.c_str()));
        InstallCallbacks(field);
    } else {
        XmTextSetString(field.widget, const_cast<char*>(text.c_str()));
    }
}

std::string HiddenTextGet(const HiddenText& field) {
    if (field.mode == 1 && !field.real.empty()) return field.real;
    char* text = XmTextGetString(field.widget);
    std::string s = text ? text : "";
    XtFree(text);
    return s;
}

// The widget lives on, so its callbacks must go before the record that they hold as client data.
void HiddenTextFree(HiddenText* field) {
    if (!field) return;
    RemoveCallbacks(*field);
    Wipe(field->real);
    delete field;
}
