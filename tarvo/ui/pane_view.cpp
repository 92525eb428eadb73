// Pane list, directory changes, path menu and the reconnect offer.
#include "pane_view.h"

#include "app.h"
#include "control_conn.h"
#include "dialog_utils.h"
#include "dir_windows.h"
#include "fatal.h"
#include "host_cache.h"
#include "listings.h"
#include "login.h"
#include "main_window.h"
#include "pane.h"
#include "prefs.h"
#include "remote_cmds.h"
#include "remote_path.h"
#include "server_types.h"

#include <Xm/List.h>
#include <Xm/RowColumn.h>
#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace tarvo {

namespace {

// Each pane's entries as their bytes, row for row with its list: the rows
// show the names as the fonts can (pane_display_text), so a name is never
// read back from a row.
std::vector<std::string> row_names[2];

// Selects the rows whose entries are among `names`.
void select_rows(int index, const std::vector<std::string>& names) {
    // Motif counts list positions from 1, so row 0 is selected as position 1. The last argument
    // asks for the list's selection callback, as for a click. Names that are no longer listed are
    // passed over, and a name found in several rows selects them all.
    Widget list = pane_widgets(index).dir_list;
    if (!list || names.empty()) return;
    const auto& rows = row_names[index];
    for (size_t i = 0; i < rows.size(); ++i)
        if (std::find(names.begin(), names.end(), rows[i]) != names.end())
            XmListSelectPos(list, static_cast<int>(i) + 1, True);
}

// The client data is the pane number itself stored in the pointer, not the address of one.
int pane_of(XtPointer client) {
    return static_cast<int>(reinterpret_cast<long>(client));
}

// The listing the pane shows; a remote failure is returned.
int pane_listing(int index, StringArray* lines) {
    PaneRecord& p = pane(index);
    bool symbols = pref_int(PREF_Symbols_On_Dir_Entries);
    lines->clear();
    // Only a remote pane can return a failure. A pane without a host gives an empty listing and 0,
    // which lost_connection relies on when it empties a pane.
    if (p.host_kind == HOST_REMOTE) return remote_short_list(index, p.current_dir, lines, symbols);
    if (p.host_kind != HOST_LOCAL) return 0;
    if (local_short_list(p.current_dir, lines, symbols) == 0) return 0;
    // The directory went away or cannot be read: the pane goes home.
    report_warning("Unable to get local directory list");
    const char* home = std::getenv("HOME");
    // Without HOME the pane goes to the root. If that directory cannot be entered or listed
    // either, the pane is shown empty, still with result 0.
    p.current_dir = home ? home : "/";
    if (::chdir(p.current_dir.c_str()) != 0 || local_short_list(p.current_dir, lines, symbols) != 0)
        lines->clear();
    // The directory changed here without change_directory, so the menu and path window have to be
    // brought up to date.
    update_dirname_menu(index);
    update_path_window(index);
    return 0;
}

} // namespace

// The listing is fetched before any widget is touched, so after a remote failure the old rows and
// their names stay in step. A nonzero result means the caller should offer to reconnect.
int refresh_pane(int index, bool keep_selection) {
    push_busy_cursor();
    StringArray lines;
    int r = pane_listing(index, &lines);
    if (r != 0) {
        pop_cursor();
        return r;
    }
    Widget list = pane_widgets(index).dir_list;
    std::vector<std::string> kept;
    // Must come before the rows are replaced, because selected_entries turns list positions into
    // names through the old row_names.
    if (keep_selection) kept = selected_entries(index);
    if (list) {
        XmListDeselectAllItems(list);
        XmListDeleteAllItems(list);
        std::vector<XmString> items;
        items.reserve(lines.size());
        for (const auto& l : lines)
            items.push_back(
                XmStringCreateLocalized(const_cast<char*>(pane_display_text(l).c_str())));
        // Position 0 appends at the end. The list keeps its own copies of the strings, so they can
        // be freed right after.
        if (!items.empty()) XmListAddItems(list, items.data(), static_cast<int>(items.size()), 0);
        for (XmString s : items)
            XmStringFree(s);
    }
    // Without a list widget there are no rows, so the stored names are emptied too.
    row_names[index] = list ? lines : StringArray();
    if (table_shown(index)) fill_table(index, lines);
    // Selecting runs the list's callback, which looks at the table, so the names and the table
    // must be filled first.
    select_rows(index, kept);
    r = fill_long_window(index);
    pop_cursor();
    // Only a negative result of fill_long_window counts as a failure; a positive one is reported
    // as 0.
    return r < 0 ? r : 0;
}

void change_directory(int index, const std::string& path) {
    push_busy_cursor();
    PaneRecord& p = pane(index);
    auto lost = [&] {
        pop_cursor();
        lost_connection(index);
    };
    bool ok = true;
    // A relative path such as "src" has to resolve from this pane's own directory, wherever the
    // connection or the program was left, so that directory is entered first. VMS paths always
    // take this step. If it fails, the requested change is not tried.
    if (p.system == SYS_VMS || (!path.empty() && path[0] != '/')) {
        int r = p.host_kind == HOST_REMOTE ? change_remote_dir(index, p.current_dir, true, true)
                                           : change_local_dir(index, p.current_dir, true);
        if (r == R_LOST) return lost();
        if (r != 0) {
            report_warning("Unable to change directory");
            ok = false;
        }
    }
    if (ok) {
        if (p.host_kind == HOST_REMOTE) {
            int r = change_remote_dir(index, path, true, true);
            if (r == R_LOST) return lost();
            if (r != 0) {
                report_warning("Unable to change directory");
                ok = false;
            } else {
                // The directory is asked back rather than taken from the argument, so a relative
                // path still leaves current_dir as the host names it.
                std::string dir;
                if (print_working_dir(index, &dir) != 0) return lost();
                p.current_dir = dir;
            }
        } else if (change_local_dir(index, path, true) != 0) {
            report_warning("Unable to change directory");
            ok = false;
        } else {
            std::string dir;
            if (get_local_dir(&dir) != 0) fatal_error("Unable to get local working directory");
            p.current_dir = dir;
        }
        // current_dir already holds the new directory here, so a reconnect after a failed listing
        // returns to it. The lambda pops the cursor, so these returns must not do so again.
        if (ok && refresh_pane(index, false) != 0) return lost();
    }
    update_copy_buttons();
    update_dirname_menu(index);
    update_path_window(index);
    add_dir_to_cache(index);
    update_pane_sensitivity(index);
    pop_cursor();
}

std::vector<std::string> selected_entries(int index) {
    std::vector<std::string> out;
    Widget list = pane_widgets(index).dir_list;
    if (!list) return out;
    int* positions = nullptr;
    int count = 0;
    // Positions keep the list order whatever order the clicks came in.
    if (!XmListGetSelectedPos(list, &positions, &count)) return out;
    std::vector<int> pos(positions, positions + count);
    // The array was allocated by Motif and belongs to the caller; the vector already holds a copy.
    XtFree(reinterpret_cast<char*>(positions));
    std::sort(pos.begin(), pos.end());
    const auto& rows = row_names[index];
    // Position 3 reads rows[2]. The bounds test drops any position that has no stored name.
    for (int p : pos)
        if (p >= 1 && static_cast<size_t>(p) <= rows.size()) out.push_back(rows[p - 1]);
    return out;
}

const std::vector<std::string>& pane_row_names(int index) {
    return row_names[index];
}

// The symbols are part of the displayed entry and not of the file name, so names meant for file
// operations come from here. What is stripped depends on the pane's system and server.
std::vector<std::string> selected_names(int index) {
    auto names = selected_entries(index);
    for (auto& n : names)
        strip_type_symbol(pane(index).system, pane(index).server, n);
    return names;
}

int selected_count(int index) {
    Widget list = pane_widgets(index).dir_list;
    int count = 0;
    if (list) XtVaGetValues(list, XmNselectedItemCount, &count, NULL);
    return count;
}

// Deselecting through this call does not run the list's selection callback, so the table has to be
// cleared separately. It also means cb_list_selection can clear the other pane without being
// re-entered.
void clear_pane_selection(int index) {
    if (Widget list = pane_widgets(index).dir_list) XmListDeselectAllItems(list);
    if (table_shown(index)) deselect_table(index);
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
    // A deeper path shows its 20 innermost components.
    for (size_t j = 0; j < 20; ++j) {
        Widget e = w.dir_name_entries[j];
        if (j >= n) {
            XtUnmanageChild(e);
            continue;
        }
        // The innermost directory comes first, and the user data is the number of leading
        // components to keep. With 3 links, entry 0 shows links[2] and holds 3, and entry 2 shows
        // links[0] and holds 1. With 25 links, the last entry shows links[5] and holds 6.
        std::string label = links[n - 1 - j];
        // On VMS "src.dir" is shown as "src". The size test leaves a label that is only ".dir" as
        // it is. Only the label changes, since the path is rebuilt from the links.
        if (p.system == SYS_VMS && label.size() > 4 && label.ends_with(".dir"))
            label.resize(label.size() - 4);
        XmString s = XmStringCreateSimple((char*)pane_display_text(label).c_str());
        XtVaSetValues(e, XmNlabelString, s, XmNuserData, (XtPointer)(long)(n - j), NULL);
        XmStringFree(s);
        XtManageChild(e);
    }
    // Entry 0 is the current directory, so the closed menu shows that one.
    XtVaSetValues(w.dir_name, XmNmenuHistory, w.dir_name_entries[0], NULL);
}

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
    PaneRecord& p = pane(index);
    // The host is marked as gone before anything is listed, so a refresh without a new connection
    // yields an empty pane instead of a remote command. That is why a failing refresh below is
    // treated as a programming error.
    close_control(index);
    p.host_kind = HOST_NONE;
    // The question needs a normal cursor even if the caller left a busy one. Both answers pop it
    // again.
    push_normal_cursor();
    std::string question = std::string("Lost connection to \"") + (index == 0 ? "left" : "right") +
                           "\" host.  Do you wish to reconnect?\n(If so, you might need to "
                           "resubmit your last command.)";
    if (!ask_question(question)) {
        if (refresh_pane(index, false) != 0) fatal_error("Programming bug in lost_connection()");
        connection_follow_up(index, false);
        pop_cursor();
        return;
    }
    pop_cursor();
    push_busy_cursor();
    // Everything needed to return to the same place is copied before do_connect. The list has not
    // been refreshed yet, so the selection can still be read from the old rows.
    std::string dir = p.current_dir, host = p.host_text, user = p.user;
    auto masked = p.masked_password;
    auto account = p.account;
    auto selection = selected_entries(index);
    bool back = do_connect(index, host, user, masked, account, nullptr) == 0;
    std::string pwd;
    // Each step needs the one before it: log in, enter the old directory, then ask for its name.
    // If any of them fails, the new connection is closed and the pane is left without a host.
    if (back && change_remote_dir(index, dir, false, true) == 0 &&
        print_working_dir(index, &pwd) == 0) {
        p.current_dir = pwd;
        if (refresh_pane(index, false) == 0) {
            // Entries that have disappeared from the host meanwhile simply stay unselected.
            select_rows(index, selection);
        } else {
            report_warning("Unable to reconnect to remote host");
            close_control(index);
            p.host_kind = HOST_NONE;
            if (refresh_pane(index, false) != 0)
                fatal_error("Programming bug in lost_connection()");
        }
    } else {
        close_control(index);
        p.host_kind = HOST_NONE;
        if (refresh_pane(index, false) != 0) fatal_error("Programming bug in lost_connection()");
    }
    connection_follow_up(index, false);
    pop_cursor();
}

void cb_list_selection(Widget, XtPointer client, XtPointer call) {
    set_status_ok();
    int index = pane_of(client);
    if (table_shown(index)) {
        auto* cbs = static_cast<XmListCallbackStruct*>(call);
        // The callback names the clicked row but may mean either selecting or deselecting, so the
        // row is looked up among the selected positions. Table cells count from 0: list position 4
        // is cell 3.
        bool selected = false;
        for (int i = 0; i < cbs->selected_item_count; ++i)
            if (cbs->selected_item_positions[i] == cbs->item_position) selected = true;
        set_table_cell(index, cbs->item_position - 1, selected);
    }
    // Only one pane may have a selection, as start_copy takes the source pane from it.
    clear_pane_selection(1 - index);
    update_copy_buttons();
    update_pane_sensitivity(0);
    update_pane_sensitivity(1);
}

void cb_list_default(Widget, XtPointer client, XtPointer call) {
    set_status_ok();
    int index = pane_of(client);
    auto* cbs = static_cast<XmListCallbackStruct*>(call);
    const auto& rows = row_names[index];
    if (cbs->item_position < 1 || static_cast<size_t>(cbs->item_position) > rows.size()) return;
    // A copy is needed because change_directory refreshes the pane and replaces the stored row
    // names.
    std::string name = rows[cbs->item_position - 1];
    clear_pane_selection(index);
    const PaneRecord& p = pane(index);
    strip_type_symbol(p.system, p.server, name);
    change_directory(index, merge_paths(p.system, p.current_dir, name));
}

void cb_dirname_entry(Widget w, XtPointer client, XtPointer) {
    set_status_ok();
    int index = pane_of(client);
    const PaneRecord& p = pane(index);
    if (p.host_kind == HOST_NONE) return;
    XtPointer data = nullptr;
    XtVaGetValues(w, XmNuserData, &data, NULL);
    // The number of leading components set by update_dirname_menu. With three links and a value of
    // 2, the pane moves to the path made of the first two.
    size_t k = static_cast<size_t>(reinterpret_cast<long>(data));
    Links links = path_to_links(p.system, p.current_dir);
    // The menu shows the innermost 20 of a deeper path.
    if (k > links.size()) k = links.size();
    change_directory(index, links_to_path(p.system, links, k));
}

namespace {

// The directories each pane's menu shows, as bytes: the labels show them as
// the panes show names.
std::vector<std::string> shown_previous_dirs[2];

} // namespace

void fill_previous_dirs(int index) {
    PaneWidgets& w = pane_widgets(index);
    // All entries are hidden first, so a pane without a host, or with fewer directories than last
    // time, shows no stale ones.
    for (Widget e : w.previous_dirs)
        if (e) XtUnmanageChild(e);
    const PaneRecord& p = pane(index);
    if (p.host_kind == HOST_NONE) return;
    auto dirs = directory_cache(p.host_text);
    // Sorting comes before the cut, so with 35 cached directories the 30 first in byte order are
    // kept. Unsorted, the first 30 in cache order are.
    if (pref_int(PREF_Sort_Caches)) std::sort(dirs.begin(), dirs.end());
    if (dirs.size() > 30) dirs.resize(30);
    for (size_t i = 0; i < dirs.size(); ++i) {
        set_text_resource(w.previous_dirs[i], XmNlabelString, pane_display_text(dirs[i]));
        XtVaSetValues(w.previous_dirs[i], XmNuserData, (XtPointer)i, NULL);
        XtManageChild(w.previous_dirs[i]);
    }
    // The stored order must match the indices put in the entries' user data, because
    // cb_previous_dir looks the directory up by them. The move comes last, as the loop still reads
    // the list.
    shown_previous_dirs[index] = std::move(dirs);
}

void cb_previous_dir(Widget w, XtPointer client, XtPointer) {
    set_status_ok();
    XtPointer data = nullptr;
    XtVaGetValues(w, XmNuserData, &data, NULL);
    int index = pane_of(client);
    const auto& dirs = shown_previous_dirs[index];
    // The label may differ from the real bytes of the name, so the directory is found by index. An
    // index past the stored list is ignored.
    auto i = reinterpret_cast<size_t>(data);
    if (i < dirs.size()) change_directory(index, dirs[i]);
}

} // namespace tarvo
