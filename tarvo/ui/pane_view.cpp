// Pane list, path menu and the follow-up after connection changes.
#include "pane_view.h"

#include "app.h"
#include "dialog_utils.h"
#include "host_cache.h"
#include "main_window.h"
#include "pane.h"
#include "prefs.h"
#include "remote_path.h"
#include "server_types.h"

#include <Xm/List.h>
#include <Xm/RowColumn.h>

namespace tarvo {

int refresh_pane(int index, bool keep_selection) {
    push_busy_cursor();
    Widget list = pane_widgets(index).dir_list;
    std::vector<std::string> kept;
    if (keep_selection) kept = selected_entries(index);
    if (list) {
        XmListDeselectAllItems(list);
        XmListDeleteAllItems(list);
    }
    pop_cursor();
    return 0;
}

std::vector<std::string> selected_entries(int index) {
    std::vector<std::string> out;
    Widget list = pane_widgets(index).dir_list;
    if (!list) return out;
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(list, XmNselectedItems, &items, XmNselectedItemCount, &count, NULL);
    for (int i = 0; i < count; ++i)
        out.push_back(cstring_to_text(items[i]));
    return out;
}

int selected_count(int index) {
    Widget list = pane_widgets(index).dir_list;
    int count = 0;
    if (list) XtVaGetValues(list, XmNselectedItemCount, &count, NULL);
    return count;
}

void clear_pane_selection(int index) {
    if (Widget list = pane_widgets(index).dir_list) XmListDeselectAllItems(list);
}

void update_dirname_menu(int index) {
    PaneWidgets& w = pane_widgets(index);
    if (!w.dir_name) return;
    PaneRecord& p = pane(index);
    Links links;
    if (p.host_kind == HOST_NONE || p.current_dir.empty())
        links.push_back("None");
    else
        links = path_to_links(p.system, p.current_dir);
    size_t n = links.size();
    for (size_t j = 0; j < 20; ++j) {
        Widget e = w.dir_name_entries[j];
        if (j >= n) {
            XtUnmanageChild(e);
            continue;
        }
        std::string label = links[n - 1 - j];
        if (p.system == SYS_VMS && label.size() > 4 && label.ends_with(".dir"))
            label.resize(label.size() - 4);
        XmString s = XmStringCreateSimple((char*)label.c_str());
        XtVaSetValues(e, XmNlabelString, s, XmNuserData, (XtPointer)(long)(n - j), NULL);
        XmStringFree(s);
        XtManageChild(e);
    }
    XtVaSetValues(w.dir_name, XmNmenuHistory, w.dir_name_entries[0], NULL);
}

void update_path_window(int) {}

void add_dir_to_cache(int index) {
    const PaneRecord& p = pane(index);
    if (pref_int(PREF_Add_To_Cache) && p.host_kind != HOST_NONE)
        add_directory_to_cache(p.host_text, p.current_dir);
}

void connection_follow_up(int index, bool with_cache) {
    update_copy_buttons();
    update_dirname_menu(index);
    update_path_window(index);
    if (with_cache) add_dir_to_cache(index);
    update_host_label(index);
    update_pane_sensitivity(index);
}

void lost_connection(int index) {
    close_control(index);
    pane(index).host_kind = HOST_NONE;
    refresh_pane(index, false);
    connection_follow_up(index, false);
}

} // namespace tarvo
