// A password field: in hidden mode the widget shows one "*" per character
// while the real text is kept beside it; in plain mode it is an ordinary field.
#pragma once

#include <string>

using Widget = struct _WidgetRec*;

struct HiddenText {
    Widget widget = nullptr;
    int mode = 1; // 1 hidden, 0 plain
    std::string real;
};

// One change the user makes to a hidden field: the range start..end is
// replaced by the inserted text. False refuses the change (two or more
// characters at once, a paste); otherwise the real text follows the change.
bool HiddenTextEdit(std::string& real, long start, long end, const char* inserted, int length);

HiddenText* HiddenTextCreate(Widget parent, int mode);
HiddenText* HiddenTextWrap(Widget text, int mode);
void HiddenTextSwitch(HiddenText& field, int mode);
void HiddenTextSet(HiddenText& field, const std::string& text);
std::string HiddenTextGet(const HiddenText& field);
// Overwrites the real text before the record goes; the widget stays with its
// dialog.
void HiddenTextFree(HiddenText* field);
