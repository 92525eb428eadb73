// Group scan's levels, entries, counts, descriptions and commands.
#include "scangroup.h"

#include "cache.h"
#include "common.h"
#include "help.h"
#include "intrp.h"
#include "macro.h"
#include "ng.h"
#include "ngdata.h"
#include "nntp.h"
#include "rcln.h"
#include "rcstuff.h"
#include "ruv.h"
#include "scan.h"
#include "scanfile.h"
#include "scanmisc.h"
#include "scf.h"
#include "scfmenu.h"
#include "sgedit.h"
#include "term.h"
#include "url.h"
#include "util.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unistd.h>
#include <unordered_map>

namespace vonk {

static GroupScanState the_group_scan;
GroupScanState& group_scan_state() {
    return the_group_scan;
}

namespace {

// One entry of a level: a newsgroup entry holds only its group (its label
// is the group's name), so a level of every group stays small.
struct sg_ent_rec {
    int type = 0;
    int group = -1;
    rec_str label, target;
};

struct sg_context_rec {
    int context = -1;
    std::vector<sg_ent_rec> ents;
    std::string label;
    std::string fname;       // as written, resolved, or the URL
    std::string start_label; // section after "->"
    std::string local;       // fetched copy, removed with the level
    std::string patterns;    // a group list's patterns (no file)
    bool all = false;        // the built-in list of every group
};

std::vector<sg_context_rec> sg_contexts;
std::vector<std::string> group_names;
std::unordered_map<std::string, int> group_index;
bool groups_built = false;
bool sg_initialized = false;
size_t sg_look_num = 0;
bool no_autoleave = false;

sg_context_rec& level() {
    return sg_contexts.back();
}

const sg_ent_rec* ent_of(int e) {
    if (sg_contexts.empty() || e < 1 || e > static_cast<int>(level().ents.size())) return nullptr;
    return &level().ents[static_cast<size_t>(e - 1)];
}

int group_of(int e) {
    return level().ents[static_cast<size_t>(e - 1)].group;
}

int pointed() {
    return scan_state().s_cur.bot_ent < 0
               ? 0
               : scan_state()
                     .s_cur.page_ents[static_cast<size_t>(scan_state().s_cur.ptr_page_line)]
                     .entnum;
}

bool group_empty(int row) {
    return newsrc_state().ngmax[static_cast<size_t>(row)] <
           newsrc_state().abs1st[static_cast<size_t>(row)];
}

void press_any_key() {
    fputs("Press any key to continue\n", stdout);
    get_anything();
    eat_typeahead();
}

void sg_relookup() {
    for (sg_group_rec& g : group_scan_state().sg_groups) {
        int r = find_ng(g.name.c_str());
        g.row = r < newsrc_state().nextrcline ? r : -1;
        g.flags &= ~SGF_COUNTED;
    }
    sg_look_num = 0;
    newsrc_state().sg_changed_newsrc = false;
}

// a level made from ready entries; the current context is saved first
void push_level(const std::vector<sg_ent>& ents, sg_context_rec lv) {
    if (!sg_contexts.empty()) s_save_context();
    lv.context = s_new_context(S_GROUP);
    lv.ents.reserve(ents.size());
    for (const sg_ent& e : ents) {
        sg_ent_rec r;
        r.type = e.type;
        if (e.type == 1) {
            r.group = sg_group_index(e.target);
        } else {
            r.label = rec_str(e.label);
            r.target = rec_str(e.target);
        }
        lv.ents.push_back(std::move(r));
    }
    s_change_context(lv.context);
    s_set_geometry(10);
    sg_contexts.push_back(std::move(lv));
    for (int e = 1; e <= static_cast<int>(level().ents.size()); e++)
        s_order_add(e);
    s_save_context();
}

// The innermost level that has a file name or copy to read sections of.
const sg_context_rec* file_level() {
    for (auto it = sg_contexts.rbegin(); it != sg_contexts.rend(); ++it)
        if (!it->local.empty() || !it->fname.empty()) return &*it;
    return nullptr;
}

} // namespace

void sg_build_groups() {
    if (groups_built) return;
    groups_built = true;
    for (int r = 0; r < newsrc_state().nextrcline; r++) {
        if (newsrc_state().toread[static_cast<size_t>(r)] < TR_UNSUB) continue;
        group_index.emplace(rc_name(r), static_cast<int>(group_scan_state().sg_groups.size()));
        group_scan_state().sg_groups.push_back(sg_group_rec{rc_name(r), "", r, 0});
        group_names.push_back(rc_name(r));
    }
}

const std::vector<std::string>& sg_group_names() {
    sg_build_groups();
    return group_names;
}

int sg_group_index(const std::string& name) {
    auto it = group_index.find(name);
    return it == group_index.end() ? -1 : it->second;
}

void sg_toread(int g, bool force) {
    if (g < 0) return;
    sg_group_rec& grp = group_scan_state().sg_groups[static_cast<size_t>(g)];
    if ((grp.flags & SGF_COUNTED) && !force) return;
    grp.flags |= SGF_COUNTED;
    if (grp.row < 0 || grp.row >= newsrc_state().nextrcline) return;
    newsrc_line_state().sg_quiet_toread = true;
    set_toread(grp.row);
    newsrc_line_state().sg_quiet_toread = false;
    if (newsrc_state().toread[static_cast<size_t>(grp.row)] >= TR_UNSUB &&
        active_state().moderated == getval("MODSTRING", " (moderated)"))
        grp.flags |= SGF_MODERATED;
    else
        grp.flags &= ~SGF_MODERATED;
}

bool sg_current_file(std::string& name) {
    if (sg_contexts.empty()) return false;
    const sg_context_rec* lv = file_level();
    name = lv ? lv->fname : "";
    return true;
}

namespace {

// ------------------------------------------------------------ descriptions

bool sg_group_desc(int g) {
    if (group_scan_state().sg_desc_unavail) {
        group_scan_state().sg_use_desc = false;
        return false;
    }
    sg_group_rec& grp = group_scan_state().sg_groups[static_cast<size_t>(g)];
    if (!grp.desc.empty() || (grp.flags & SGF_DESC_ASKED)) return true;
    grp.flags |= SGF_DESC_ASKED;
    char cmd[600];
    snprintf(cmd, sizeof cmd, "xgtitle %s", grp.name.c_str());
    nntp_command(cmd);
    if (nntp_check(false) != '2') {
        group_scan_state().sg_desc_unavail = true;
        group_scan_state().sg_use_desc = false;
        return false;
    }
    std::string line;
    if (!nntp_data_line(line)) return true;
    if (!line.empty()) {
        size_t w = line.find_first_of(" \t");
        if (w != std::string::npos) {
            w = line.find_first_not_of(" \t", w);
            if (w != std::string::npos) grp.desc = line.substr(w);
        }
    }
    while (nntp_data_line(line)) {
    }
    return true;
}

// ------------------------------------------------------------ mode operations

bool sg_eligible(int e) {
    const sg_ent_rec* p = ent_of(e);
    if (!p) return false;
    if (p->type != 1) return true;
    int g = group_of(e);
    if (g < 0) return false;
    sg_toread(g, false);
    int row = group_scan_state().sg_groups[static_cast<size_t>(g)].row;
    if (row < 0 || row >= newsrc_state().nextrcline) return false;
    long c = newsrc_state().toread[static_cast<size_t>(row)];
    bool empty = group_empty(row);
    if (empty && c > 0) c = 0;
    if (group_scan_state().sg_mode_allgroups) return true;
    if (group_scan_state().sg_mode_unsub) return c == TR_UNSUB;
    return c > 0 || (group_scan_state().sg_mode_zero && c == 0 && !empty);
}

std::string sg_get_statchars(int e, int line) {
    const sg_ent_rec* p = ent_of(e);
    if (line != 1 || !p) return "          ";
    switch (p->type) {
    case 2:
        return "      file";
    case 3:
        return "      list";
    case 4:
        return "      virt";
    case 5:
        return "      text";
    default:
        break;
    }
    int g = group_of(e);
    int row = g < 0 ? -1 : group_scan_state().sg_groups[static_cast<size_t>(g)].row;
    if (row < 0 || row >= newsrc_state().nextrcline) return "*BUG*";
    sg_toread(g, false);
    long c = newsrc_state().toread[static_cast<size_t>(row)];
    bool empty = group_empty(row);
    char s[32] = ".....";
    s[0] = c == TR_UNSUB   ? '!'
           : c == TR_BOGUS ? 'B'
           : c < TR_BOGUS  ? 'J'
           : empty         ? '0'
           : c > 0         ? '+'
                           : '-';
    if (group_scan_state().sg_groups[static_cast<size_t>(g)].flags & SGF_MODERATED) s[1] = 'M';
    if (empty && c >= 0)
        strcat(s, " NONE");
    else if (c < 0)
        strcat(s, " ****");
    else if (c > 99999)
        strcat(s, " ++++");
    else
        snprintf(s + 5, sizeof s - 5, "%5ld", c);
    std::string out = s;
    if (static_cast<int>(out.size()) > scan_state().s_cur.status_cols)
        out.resize(static_cast<size_t>(scan_state().s_cur.status_cols));
    return out;
}

std::string cut(std::string d, bool for_screen) {
    if (for_screen && static_cast<int>(d.size()) > scan_state().s_cur.desc_cols)
        d.resize(static_cast<size_t>(scan_state().s_cur.desc_cols));
    return d;
}

std::string sg_get_desc(int e, int line, bool for_screen) {
    const sg_ent_rec* p = ent_of(e);
    if (!p) return "";
    if (line == 1) {
        if (p->type != 1) return cut(p->label.c_str(), for_screen);
        return cut(p->group < 0 ? "" : group_names[static_cast<size_t>(p->group)], for_screen);
    }
    int g = p->type == 1 ? group_of(e) : -1;
    if (g < 0) return "";
    const std::string& d = group_scan_state().sg_groups[static_cast<size_t>(g)].desc;
    return cut(d.empty() ? "<No group description>" : d, for_screen);
}

int sg_ent_lines(int e) {
    const sg_ent_rec* p = ent_of(e);
    if (!p || p->type != 1 || !group_scan_state().sg_use_desc || group_of(e) < 0) return 1;
    return sg_group_desc(group_of(e)) && group_scan_state().sg_use_desc ? 2 : 1;
}

void sg_refresh_top() {
    tputs_str(term_state().SO);
    std::string t = sg_contexts.size() == 1 ? std::string("Top Level |")
                                            : "Level " + std::to_string(sg_contexts.size()) + " |";
    if (group_scan_state().sg_mode_allgroups) t += " All";
    if (group_scan_state().sg_mode_unsub) t += " Unsubscribed";
    if (!group_scan_state().sg_mode_allgroups && !group_scan_state().sg_mode_unsub)
        t += group_scan_state().sg_mode_zero ? " Unread+Read" : " Unread";
    s_put_cut(t + " Newsgroups |" + scan_title(level().label));
    tputs_str(term_state().SE);
    tputs_str(term_state().CE);
    putchar('\n');
}

bool sg_fill_failed() {
    if (no_autoleave || sg_contexts.size() < 2) return false;
    sg_old_context();
    scan_state().s_cur.refill = true;
    scan_state().s_cur.ref_all = true;
    return true;
}

} // namespace

void sg_lookahead() {
    while (!macro_pending() && !input_pending() &&
           sg_look_num < group_scan_state().sg_groups.size()) {
        int g = static_cast<int>(sg_look_num++);
        sg_toread(g, false);
        if (group_scan_state().sg_use_desc &&
            !(group_scan_state().sg_groups[static_cast<size_t>(g)].flags & SGF_DESC_ASKED))
            sg_group_desc(g);
    }
}

// ------------------------------------------------------------ levels

void sg_old_context() {
    if (sg_contexts.empty()) return;
    if (!level().local.empty()) unlink(level().local.c_str());
    s_delete_context(level().context);
    sg_contexts.pop_back();
    if (!sg_contexts.empty()) s_change_context(level().context);
}

std::string sg_edit_path() {
    for (auto it = sg_contexts.rbegin(); it != sg_contexts.rend(); ++it) {
        if (!it->local.empty()) return it->local;
        if (!it->fname.empty() && strncasecmp(it->fname.c_str(), "URL:", 4) != 0)
            return filexp(it->fname.c_str());
    }
    return "";
}

void sg_edit_file() {
    std::string path = sg_edit_path();
    if (!path.empty()) scan_edit_file("group scan topic file", path);
}

bool sg_use_file(const std::string& name, const std::string& label) {
    sg_context_rec lv;
    lv.label = label;
    std::string fname = name, readpath;
    bool fetched = false;
    if (fname.compare(0, 2, "->") == 0) {
        const sg_context_rec* f = file_level();
        if (!f) {
            fputs("\nsg_use_file: top level filename error\n", stdout);
            return false;
        }
        lv.start_label = fname.substr(2);
        lv.fname = f->fname;
        readpath = f->local.empty() ? filexp(f->fname.c_str()) : f->local;
        fetched = !f->local.empty();
    } else {
        size_t arrow = fname.find(" ->");
        if (arrow == std::string::npos) arrow = fname.find("\t->");
        if (arrow != std::string::npos) {
            lv.start_label = fname.substr(arrow + 3);
            fname.erase(arrow);
        }
        if (strncasecmp(fname.c_str(), "URL:", 4) == 0) {
            std::string tmp = temp_filename();
            if (!url_get(fname.c_str() + 4, tmp.c_str())) {
                unlink(tmp.c_str());
                return false;
            }
            lv.local = readpath = tmp;
            fetched = true;
        } else if (!fname.empty() && fname[0] == ':') {
            if (sg_contexts.empty()) {
                fputs("\nsg_use_file: top level filename error\n", stdout);
                return false;
            }
            const sg_context_rec* f = file_level();
            if (!f) {
                fputs("\nsg_use_file internal error: current not found\n", stdout);
                return false;
            }
            std::string dir = scan_dir_of(f->fname);
            if (dir.empty()) {
                fputs("\nsg_use_file: current has no slash\n", stdout);
                return false;
            }
            fname = (dir == "/" ? "" : dir) + "/" + fname.substr(1);
        }
        lv.fname = fname;
        if (readpath.empty()) readpath = filexp(fname.c_str());
    }
    // a section of a fetched file starts at its label, not at "begin group"
    sg_reader r(fetched && lv.start_label.empty(), lv.start_label);
    r.groups = &sg_group_names();
    if (!scan_read_lines(readpath.c_str(), [&](char* line) { return r.sg_do_line(line); })) {
        if (!lv.local.empty()) unlink(lv.local.c_str());
        return false;
    }
    r.finish();
    pause_after_file_errors();
    push_level(std::move(r.ents), std::move(lv));
    return true;
}

void sg_use_restrict(const std::string& patterns, const std::string& label) {
    sg_reader r(false, "");
    r.groups = &sg_group_names();
    r.sg_use_group_line(patterns.c_str());
    r.finish();
    sg_context_rec lv;
    lv.label = label;
    lv.patterns = patterns;
    push_level(std::move(r.ents), std::move(lv));
}

namespace {

void sg_all_level() {
    std::vector<sg_ent> ents;
    ents.reserve(group_scan_state().sg_groups.size());
    for (const sg_group_rec& g : group_scan_state().sg_groups)
        ents.push_back(sg_ent{1, "", g.name, false});
    sg_context_rec lv;
    lv.label = "all";
    lv.all = true;
    push_level(std::move(ents), std::move(lv));
}

} // namespace

void sg_reuse_file() {
    if (sg_contexts.empty()) return;
    // the level's own entries go with it: only how it was made is kept
    sg_context_rec old;
    old.label = level().label;
    old.fname = level().fname;
    old.start_label = level().start_label;
    old.patterns = level().patterns;
    old.all = level().all;
    int top = scan_state().s_cur.top_ent;
    sg_old_context();
    if (old.all)
        sg_all_level();
    else if (old.fname.empty())
        sg_use_restrict(old.patterns, old.label);
    else {
        std::string name =
            old.start_label.empty() ? old.fname : old.fname + " ->" + old.start_label;
        if (!sg_use_file(name, old.label)) return;
    }
    scan_state().s_cur.top_ent = top;
}

namespace {

// ------------------------------------------------------------ commands

// Fills the page after a file was (re)read; offers the editing menu when
// nothing is eligible.
void sg_refill_fallback() {
    no_autoleave = true;
    scan_state().s_cur.bot_ent = -1;
    int f = s_fillpage();
    if (f <= 0) {
        fputs("Nothing eligible in the file.\n", stdout);
        fputs("Type the 'E' key for the editing menu,\n", stdout);
        fputs("or type any other key to return.\n", stdout);
        fflush(stdout);
        char k;
        eat_typeahead();
        getcmd(&k);
        if (k == 'e' || k == 'E') {
            s_clear_bottom();
            sg_ext_menu();
        }
        if (sg_contexts.size() > 1 && s_fillpage() <= 0) sg_old_context();
    }
    no_autoleave = false;
    scan_state().s_cur.refill = true;
    scan_state().s_cur.ref_all = true;
}

void subscribe(int row) {
    const char* list = rc_list(row);
    newsrc_state().rcchar[static_cast<size_t>(row)] = list[0] && list[1] == '0' ? '0' : ':';
    newsrc_state().toread[static_cast<size_t>(row)] = 0;
    reader_state().rc_changed = true;
}

void unsubscribe(int row) {
    newsrc_state().rcchar[static_cast<size_t>(row)] = '!';
    newsrc_state().toread[static_cast<size_t>(row)] = TR_UNSUB;
    reader_state().rc_changed = true;
}

bool leave_level() {
    if (sg_contexts.size() < 2) {
        s_beep();
        return false;
    }
    s_clear_bottom();
    sg_old_context();
    scan_state().s_cur.refill = true;
    scan_state().s_cur.ref_all = true;
    return true;
}

// The newsgroup under the pointer is entered with the key; N and P at the
// article level go on to the next or previous entry with the same key.
void go_group(char key) {
    for (;;) {
        int e = pointed();
        int g = group_of(e);
        sg_toread(g, true);
        int row = g < 0 ? -1 : group_scan_state().sg_groups[static_cast<size_t>(g)].row;
        if (row < 0 || row >= newsrc_state().nextrcline) {
            s_beep();
            s_clear_bottom();
            fputs("This group no longer exists.\n", stdout);
            fputs("Possibly an internal error.\n", stdout);
            press_any_key();
            return;
        }
        const std::string& name = group_scan_state().sg_groups[static_cast<size_t>(g)].name;
        long c = newsrc_state().toread[static_cast<size_t>(row)];
        if (c < TR_UNSUB) {
            s_beep();
            return;
        }
        if (c == TR_UNSUB) {
            printf("Resubscribe to %s?\n", name.c_str());
            fflush(stdout);
            char k;
            eat_typeahead();
            getcmd(&k);
            if (k != ' ' && k != 'y' && k != 'Y') return;
            subscribe(row);
            sg_toread(g, true);
            c = newsrc_state().toread[static_cast<size_t>(row)];
        }
        bool empty = group_empty(row);
        if (c == 0) {
            if (empty) {
                s_beep();
                return;
            }
            if (key == '+') key = 'U';
        }
        char start = key == 'y' ? '^' : key;
        if (c == 0 && !empty) group_scan_state().sg_force_read = true;
        top_state().ng = row;
        newsrc_state().current_ng = row;
        set_ngname(name.c_str());
        printf("Going to newsgroup %s\n", name.c_str());
        fflush(stdout);
        char cmd[2] = {start, '\0'};
        term_state().lastchar = start;
        s_save_context();
        xmouse_off();
        int r = do_newsgroup(cmd);
        xmouse_on();
        eat_typeahead();
        group_scan_state().sg_force_read = false;
        reader_state().mode = 'g';
        s_change_context(level().context);
        sg_toread(g, true);
        scan_state().s_cur.refill = true;
        scan_state().s_cur.ref_all = true;
        if (r != 3 && r != 4) return;
        if (s_fillpage() <= 0) return;
        int at = pointed();
        int next = r == 4 ? s_next_elig(at) : s_prev_elig(at);
        if (!next) return;
        if (r == 4) {
            if (scan_state().s_cur.ptr_page_line < scan_state().s_cur.bot_ent)
                scan_state().s_cur.ptr_page_line++;
            else
                s_go_next_page();
        } else {
            if (scan_state().s_cur.ptr_page_line > 0)
                scan_state().s_cur.ptr_page_line--;
            else {
                s_go_prev_page();
                s_go_bot_page();
            }
        }
        if (pointed() != next) return;
        const sg_ent_rec* p = ent_of(next);
        if (!p || p->type != 1) return;
    }
}

void act_on_entry(char key) {
    s_clear_bottom();
    scan_state().s_cur.refill = true;
    scan_state().s_cur.ref_all = true;
    const sg_ent_rec* p = ent_of(pointed());
    if (!p) return;
    // the level may be left or replaced while acting: the texts are copied
    sg_ent e{p->type, p->label.c_str(), p->target.c_str(), false};
    switch (e.type) {
    case 1:
        go_group(key);
        return;
    case 2:
        if (!sg_use_file(e.target, e.label)) {
            fputs("Could not open file.\n", stdout);
            eat_typeahead();
            get_anything();
            return;
        }
        sg_refill_fallback();
        return;
    case 3:
        sg_use_restrict(e.target, e.label);
        no_autoleave = true;
        if (s_fillpage() <= 0) {
            s_beep();
            fputs("Nothing eligible in list.\n", stdout);
            press_any_key();
            sg_old_context();
        }
        no_autoleave = false;
        scan_state().s_cur.refill = true;
        scan_state().s_cur.ref_all = true;
        return;
    case 4:
        s_clear_bottom();
        s_save_context();
        if (group_scan_state().sg_run_virtual) {
            group_scan_state().sg_run_virtual(e.target, e.label);
        } else
            s_beep();
        reader_state().mode = 'g';
        s_change_context(level().context);
        if (newsrc_state().sg_changed_newsrc) sg_relookup();
        scan_state().s_cur.ref_all = true;
        return;
    case 5:
        s_clear_bottom();
        sg_show_text(e.target);
        scan_state().s_cur.ref_all = true;
        return;
    default:
        fputs("Entry pointed to has an illegal type!\n", stdout);
        return;
    }
}

// ------------------------------------------------------------------ the commands

// Space and return: GROUPDEFAULT's command (a '+' when unset) on the entry.
int sg_default(CommandLine& line, char) {
    const char* d = getval("GROUPDEFAULT", nullptr);
    std::string dflt = d && *d ? d : "+";
    line.text[0] = ' ';
    setdef(line, dflt.c_str());
    char c = *line.text;
    if (!strchr("+;=y", c)) {
        s_beep();
        return scan_stay;
    }
    act_on_entry(c);
    return scan_stay;
}

int sg_act(CommandLine&, char key) {
    act_on_entry(key);
    return scan_stay;
}

// 'q': up a level; on the top one group scan ends and the newsgroup level
// runs the 'q'
int sg_quit_level(CommandLine&, char) {
    if (sg_contexts.size() < 2) {
        group_scan_state().sg_loop = false;
        group_scan_state().sg_fakecmd = "q";
        s_clear_bottom();
        return scan_pass;
    }
    leave_level();
    return scan_stay;
}

int sg_quit(CommandLine&, char) {
    group_scan_state().sg_loop = false;
    s_clear_bottom();
    return scan_quit;
}

int sg_leave_level(CommandLine&, char) {
    leave_level();
    return scan_stay;
}

// '0' the groups without unread articles, 'A' every group, 'U' the
// unsubscribed ones
int sg_toggle_shown(CommandLine&, char key) {
    if (key == '0') group_scan_state().sg_mode_zero = !group_scan_state().sg_mode_zero;
    if (key == 'A') {
        group_scan_state().sg_mode_allgroups = !group_scan_state().sg_mode_allgroups;
        group_scan_state().sg_mode_unsub = false;
    }
    if (key == 'U') {
        group_scan_state().sg_mode_unsub = !group_scan_state().sg_mode_unsub;
        group_scan_state().sg_mode_allgroups = false;
    }
    scan_state().s_cur.refill = true;
    scan_state().s_cur.ref_all = true;
    return scan_stay;
}

int sg_toggle_desc(CommandLine&, char) {
    if (group_scan_state().sg_desc_unavail) {
        s_clear_bottom();
        fputs("Newsgroup descriptions are unavailable now.\n", stdout);
        press_any_key();
    } else {
        group_scan_state().sg_use_desc = !group_scan_state().sg_use_desc;
        if (group_scan_state().sg_use_desc) sg_look_num = 0;
    }
    scan_state().s_cur.bot_ent = -1; // line counts change
    scan_state().s_cur.refill = true;
    scan_state().s_cur.ref_all = true;
    return scan_stay;
}

// 'c' catches up the group at the pointer, 'u' (un)subscribes it
int sg_on_group(CommandLine& line, char key) {
    const sg_ent_rec* p = ent_of(pointed());
    if (!p || p->type != 1) {
        s_beep();
        return scan_stay;
    }
    int g = group_of(pointed());
    sg_toread(g, true);
    int row = g < 0 ? -1 : group_scan_state().sg_groups[static_cast<size_t>(g)].row;
    if (row < 0 || row >= newsrc_state().nextrcline) {
        s_beep();
        s_clear_bottom();
        fputs(key == 'u' ? "This newsgroup no longer exists.\n"
                         : "The pointed-to newsgroup no longer exists.\n",
              stdout);
        fputs("Possibly an internal error.\n", stdout);
        press_any_key();
        return scan_stay;
    }
    if (key == 'c') {
        s_clear_bottom();
        top_state().ng = newsrc_state().current_ng = row;
        set_ngname(rc_name(row));
        printf("Newsgroup %s:\n", rc_name(row));
        char old = reader_state().mode;
        reader_state().mode = 'n';
        ask_catchup(line);
        reader_state().mode = old;
    } else {
        long cnt = newsrc_state().toread[static_cast<size_t>(row)];
        if (cnt == TR_UNSUB)
            subscribe(row);
        else if (cnt >= 0)
            unsubscribe(row);
    }
    sg_toread(g, true);
    scan_state().s_cur.refill = true;
    scan_state().s_cur.ref_all = true;
    return scan_stay;
}

int sg_recount(CommandLine&, char) {
    for (sg_group_rec& g : group_scan_state().sg_groups)
        g.flags &= ~SGF_COUNTED;
    sg_look_num = 0;
    ngdata_init();
    sg_reuse_file();
    sg_refill_fallback();
    return scan_stay;
}

int sg_scoring_menu(CommandLine&, char) {
    s_clear_bottom();
    xmouse_off();
    scf_menu();
    xmouse_on();
    sg_refill_fallback();
    return scan_stay;
}

int sg_extra_menu(CommandLine&, char) {
    s_clear_bottom();
    sg_ext_menu();
    sg_refill_fallback();
    return scan_stay;
}

int sg_edit_level_file(CommandLine&, char) {
    if (!file_level()) {
        s_beep();
        return scan_stay;
    }
    xmouse_off();
    sg_edit_file();
    xmouse_on();
    sg_reuse_file();
    sg_refill_fallback();
    return scan_stay;
}

struct SgCommand {
    const char* keys;
    int (*run)(CommandLine& line, char key);
};

const SgCommand sg_commands[] = {
    {" \n\r", sg_default},  {"+;=y", sg_act},      {"q", sg_quit_level},
    {"Q", sg_quit},         {"(", sg_leave_level}, {"0AU", sg_toggle_shown},
    {"L", sg_toggle_desc},  {"uc", sg_on_group},   {"R", sg_recount},
    {"e", sg_scoring_menu}, {"E", sg_extra_menu},  {"\005", sg_edit_level_file},
};

int sg_docmd(CommandLine& line) {
    char c = line.key();
    if (c)
        for (const SgCommand& k : sg_commands)
            if (strchr(k.keys, c)) return k.run(line, c);
    s_beep();
    return scan_stay;
}

} // namespace

int sg_main() {
    if (!sg_initialized) {
        if (term_state().LINES <= 4 || term_state().COLS <= 4) {
            fputs("Sorry--the screen is too small for group scan mode.\n", stdout);
            return -4;
        }
        fputs("\nReading in newsgroups.", stdout);
        fflush(stdout);
        sg_build_groups();
        fputs("  Done.\n", stdout);
        if (s_initscreen()) return -4;
        std::string top = std::string(filexp(getval("SCANGROUPS", "%p/scangroups"))) + "/top";
        if (!sg_use_file(top, "Top Level") && !sg_use_file("%X/default_topic", "Top Level")) {
            fputs("\ngroup scan: Adding all groups to menu...", stdout);
            sg_all_level();
            fputs("Done.\n", stdout);
        }
        sg_initialized = true;
    }
    group_scan_state().sg_loop = true;
    char oldmode = reader_state().mode;
    for (;;) {
        s_change_context(level().context);
        reader_state().mode = 'g';
        if (newsrc_state().sg_changed_newsrc) sg_relookup();
        group_scan_state().sg_force_read = false;
        scan_state().s_cur.ref_all = true;
        if (scan_state().s_cur.top_ent <= 0 || !ent_of(scan_state().s_cur.top_ent))
            scan_state().s_cur.top_ent = s_first();
        no_autoleave = true;
        int f = s_fillpage();
        no_autoleave = false;
        if (f <= 0) {
            fputs("group scan: No eligible groups or topics at this level.\n", stdout);
            get_anything();
            if (sg_contexts.size() == 1) {
                fputs("No News?  (is good news??? :-)\n", stdout);
                group_scan_state().sg_loop = false;
                reader_state().mode = oldmode;
                return -4;
            }
            sg_old_context();
            continue;
        }
        int r = s_cmdloop();
        s_save_context();
        reader_state().mode = oldmode;
        if (r == -1) {
            group_scan_state().sg_loop = false;
            return -4;
        }
        return r;
    }
}

void sg_install() {
    scan_mode_ops& ops = scan_state().s_mode_ops[S_GROUP];
    ops.eligible = sg_eligible;
    ops.ent_lines = sg_ent_lines;
    ops.fill_failed = sg_fill_failed;
    ops.docmd = sg_docmd;
    ops.get_statchars = sg_get_statchars;
    ops.get_desc = sg_get_desc;
    ops.refresh_top = sg_refresh_top;
    ops.refresh_bot = scan_plain_bottom;
    ops.lookahead = sg_lookahead;
    ops.help = help_scangroup;
    scan_state().s_mode_ops[S_HELP].lookahead = sg_lookahead;
    scan_state().s_mode_ops[S_VIRT].lookahead = sg_lookahead;
}

} // namespace vonk
