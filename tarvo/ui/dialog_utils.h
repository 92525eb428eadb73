// Small dialog and widget services shared by every window of the client.
#pragma once
#include <X11/Intrinsic.h>
#include <Xm/Xm.h>
#include <string>
#include <vector>

namespace tarvo {

struct MenuItem {
    const char* name; // also the label; nullptr ends a table
    WidgetClass* widget_class;
    char mnemonic;
    const char* accelerator;
    const char* accelerator_text;
    XtCallbackProc callback;
    MenuItem* submenu;
    Widget* store;
};

bool ask_question(const std::string& text);
void show_information(const std::string& text);
bool verify_selection(int pane, const std::string& text);
void create_verify_dialog();
Widget build_menu(Widget parent, const char* label, char mnemonic, MenuItem* items,
                  XtPointer client_data);
void set_wm_close(Widget w, XtCallbackProc callback, XtPointer client_data);
void intern_openlook_atoms();
void set_openlook_properties(Widget w);
void centre_over(Widget dialog, Widget reference);
void wait_until_visible(Widget w);
void register_modal_flag(Widget dialog);
void list_background(Widget list);
void text_background(Widget w, Widget scroll_bar);
void slider_colours_vertical(Widget text);
void slider_colours_horizontal(Widget text);
Widget vertical_scroll_bar(Widget scrolled);
std::string cstring_to_text(XmString s);
XmString text_to_cstring(const std::string& text);
void ring_bell();
// Shows a modal dialog until a button sets `answer`, then takes it down.
int run_modal(Widget dialog, int& answer);
void set_text_resource(Widget w, const char* resource, const std::string& text);
void set_list_items(Widget list, const std::vector<std::string>& items);

// The list of recently used texts over a text field, as the Wildcard and
// Send Quoted Command dialogs have them at the top of their form: a click
// copies an item into the field, a double-click then calls `apply`.
struct HistoryList {
    Widget list, text;
};
HistoryList build_history_list(Widget form, XtCallbackProc apply);

} // namespace tarvo
