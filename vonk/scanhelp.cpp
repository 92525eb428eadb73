// Help scan's levels, entries and commands.
#include "scanhelp.h"

#include "common.h"
#include "help.h"
#include "intrp.h"
#include "macro.h"
#include "scan.h"
#include "scanfile.h"
#include "scanmisc.h"
#include "term.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vonk {

namespace {

// Runs a menu of help files and topic files as a stack of levels, one for each topic file opened
// from another. sh_main opens the top file, then loops: it shows the innermost level, runs the
// scan's command loop and stops when that returns -1 or no level has anything to show. Each level
// pairs its parsed entries with a scan context, so sh_contexts and the current context must change
// together. The scan code reaches the entries through the hooks set by sh_install.
struct sh_context_rec {
    int context = -1;
    std::string label;
    std::string fname;
    std::vector<sh_ent> ents;
};

std::vector<sh_context_rec> sh_contexts;
bool sh_initialized = false;

// The innermost level. The stack must not be empty, so callers test that first or run where a
// level is known to exist.
sh_context_rec& level() {
    return sh_contexts.back();
}

// Entry numbers start at 1: with three entries, 3 gives ents[2], while 0 and 4 give null. The
// pointer is good only while its level stays on the stack.
const sh_ent* ent_of(int e) {
    if (sh_contexts.empty() || e < 1 || e > static_cast<int>(level().ents.size())) return nullptr;
    return &level().ents[static_cast<size_t>(e - 1)];
}

bool sh_use_file(const std::string& name, const std::string& label) {
    // Succeeds without adding a level, so a true result alone does not tell the caller that the
    // stack grew.
    if (name == "/NONE/") return true;
    std::string fname = name;
    // A ':' name is taken from the directory of the innermost level's file: with "/a/b/top" open,
    // ":intro" becomes "/a/b/intro".
    if (!name.empty() && name[0] == ':') {
        if (sh_contexts.empty()) {
            fputs("\nsh_use_file: top level filename error\n", stdout);
            return false;
        }
        std::string dir = scan_dir_of(level().fname);
        if (dir.empty()) {
            fputs("\nsh_use_file: current has no slash\n", stdout);
            return false;
        }
        fname = dir + "/" + name.substr(1);
    }
    std::string path = filexp(fname.c_str());
    std::vector<sh_ent> ents;
    // The file is parsed into a local list before any context is touched, so a failed read leaves
    // the current level as it was.
    if (!scan_read_lines(path.c_str(), [&](char* line) {
            sh_do_line(line, ents);
            return true;
        }))
        return false;
    if (!sh_contexts.empty()) s_save_context();
    sh_context_rec lv;
    lv.context = s_new_context(S_HELP);
    lv.label = label;
    lv.fname = path;
    lv.ents = std::move(ents);
    s_change_context(lv.context);
    sh_contexts.push_back(std::move(lv));
    // A nonzero result undoes the push: the new context is deleted and the parent's, if there is
    // one, is made current again.
    if (s_initscreen()) {
        s_delete_context(level().context);
        sh_contexts.pop_back();
        if (!sh_contexts.empty()) s_change_context(level().context);
        return false;
    }
    s_set_geometry(5);
    // Entries are added by number in file order, the same numbers that ent_of turns back into
    // entries.
    for (int e = 1; e <= static_cast<int>(level().ents.size()); e++)
        s_order_add(e);
    s_save_context();
    return true;
}

// The level's context is deleted before its record is popped, as the record holds the context
// number. The parent's context then becomes current; after the last level none is selected.
void sh_old_context() {
    if (sh_contexts.empty()) return;
    s_delete_context(level().context);
    sh_contexts.pop_back();
    if (!sh_contexts.empty()) s_change_context(level().context);
}

// Clearing sh_initialized makes the next sh_main read the top file afresh.
void sh_teardown() {
    while (!sh_contexts.empty())
        sh_old_context();
    sh_initialized = false;
}

void sh_page_file(const std::string& name) {
    const char* err = nullptr;
    std::string dir;
    if (sh_contexts.empty())
        err = "\nsh_page_file: Cannot find the current directory.\n";
    else if (level().fname.size() >= 451)
        err = "\nsh_page_file: Path name too long.\n";
    else if ((dir = scan_dir_of(level().fname)).empty())
        err = "\nsh_page_file: no '/' in file name.\n";
    if (err) {
        s_beep();
        fputs(err, stdout);
        get_anything();
        return;
    }
    // A directory of "/" is dropped to "", so the joined path starts with one slash and not two.
    scan_page_file("HELPPAGER", (dir == "/" ? "" : dir) + "/" + name);
}

void sh_edit_file(std::string name, bool relative) {
    if (name.empty() || name == "/NONE/") return;
    if (relative || name[0] == ':') {
        if (name[0] == ':') name.erase(0, 1);
        if (sh_contexts.empty()) {
            fputs("\nsh_edit_file internal error: current not found\n", stdout);
            return;
        }
        name = scan_dir_of(level().fname) + "/" + name;
    }
    scan_edit_file("help scan topic file", filexp(name.c_str()));
}

// Refuses to pop the last level, since sh_main's loop needs one to return to; leaving the top is
// done by returning -1 instead. The redraw flags are set after the pop, for the level that is now
// showing.
bool leave_level() {
    if (sh_contexts.size() < 2) return false;
    s_clear_bottom();
    sh_old_context();
    scan_state().s_cur.refill = true;
    scan_state().s_cur.ref_all = true;
    return true;
}

// Gives 0 when the page holds no entries, which ent_of turns into null, so callers need only test
// the entry.
int pointed() {
    return scan_state().s_cur.bot_ent < 0
               ? 0
               : scan_state()
                     .s_cur.page_ents[static_cast<size_t>(scan_state().s_cur.ptr_page_line)]
                     .entnum;
}

void enter_entry() {
    s_clear_bottom();
    scan_state().s_cur.refill = true;
    const sh_ent* e = ent_of(pointed());
    if (!e) return;
    if (e->type == 1) {
        xmouse_off();
        sh_page_file(e->file);
        xmouse_on();
    } else if (e->type == 2) {
        size_t depth = sh_contexts.size();
        std::string file = e->file, desc = e->desc;
        // An unchanged depth means the file was "/NONE/". Without that test, an empty page below
        // would pop the level the user is still in.
        if (!sh_use_file(file, desc) || sh_contexts.size() == depth) return;
        if (s_fillpage() <= 0) {
            s_beep();
            sh_old_context();
            scan_state().s_cur.ref_all = true;
        }
    } else
        fputs("Help scan: Entry pointed to has an illegal type!\n", stdout);
}

int sh_docmd(CommandLine& line) {
    switch (line.key()) {
    case ' ':
    case '\n':
    case '\r':
        enter_entry();
        return 0;
    case 'E':
        if (const sh_ent* e = ent_of(pointed())) {
            xmouse_off();
            // A name starting with a letter or digit is taken from the level's directory, as a ':'
            // name is; others, such as "/a/b", go to filexp as they stand.
            sh_edit_file(e->file, isalnum(static_cast<unsigned char>(e->file[0])));
            xmouse_on();
        }
        scan_state().s_cur.ref_all = true;
        return 0;
    case 5:
        if (sh_contexts.empty()) {
            s_beep();
            return 0;
        }
        // The level's own file is edited, not the entry pointed to. Its name was expanded when the
        // level was opened, so it is not relative.
        sh_edit_file(level().fname, false);
        scan_state().s_cur.ref_all = true;
        return 0;
    case 'q':
        if (sh_contexts.size() < 2) {
            s_clear_bottom();
            return -1;
        }
        leave_level();
        return 0;
    case '(':
        if (!leave_level()) s_beep();
        return 0;
    default:
        s_beep();
        return 0;
    }
}

// Every result is five characters wide, which keeps the descriptions aligned; lines after an
// entry's first get blanks.
std::string sh_get_statchars(int e, int line) {
    const sh_ent* p = ent_of(e);
    if (line != 1 || !p) return "     ";
    return p->type == 1 ? " help" : "topic";
}

std::string sh_get_desc(int e, int, bool for_screen) {
    const sh_ent* p = ent_of(e);
    std::string d = p ? p->desc : "";
    // Only text for the screen is cut to the column width; other callers get the whole
    // description.
    if (for_screen && static_cast<int>(d.size()) > scan_state().s_cur.desc_cols)
        d.resize(static_cast<size_t>(scan_state().s_cur.desc_cols));
    return d;
}

void sh_refresh_top() {
    tputs_str(term_state().SO);
    // The depth shown is the stack size, so a topic opened from the top level reads "Level 2 |".
    std::string t = sh_contexts.size() == 1 ? std::string("Top Level |")
                                            : "Level " + std::to_string(sh_contexts.size()) + " |";
    s_put_cut(t + scan_title(level().label));
    tputs_str(term_state().SE);
    tputs_str(term_state().CE);
    putchar('\n');
}

} // namespace

int sh_main() {
    if (!sh_initialized) {
        if (term_state().LINES <= 4 || term_state().COLS <= 4) {
            fputs("Sorry--screen too small for extended help.\n", stdout);
            return 0;
        }
        std::string top = filexp(getval("SCANHELP", "%X/help/top"));
        // a top file of "/NONE/" is no help at all
        if (top == "/NONE/" || !sh_use_file(top, "(type 'h' for help)") || sh_contexts.empty()) {
            fputs("\nCannot find top file for help scan!\n", stdout);
            fputs("(This is probably a configuration error.\n", stdout);
            fputs(" Contact your news administrator to fix this.)\n", stdout);
            return 0;
        }
        sh_initialized = true;
    }
    // The caller's mode is kept here and put back on leaving, as the loop sets 'h' on every pass.
    char oldmode = reader_state().mode;
    for (;;) {
        s_change_context(level().context);
        reader_state().mode = 'h';
        scan_state().s_cur.ref_all = true;
        // A level just opened, or one whose top entry is out of range, starts from its first
        // entry; otherwise the old position is kept.
        if (scan_state().s_cur.top_ent <= 0 || !ent_of(scan_state().s_cur.top_ent))
            scan_state().s_cur.top_ent = s_first();
        if (s_fillpage() <= 0) {
            fputs("Help scan: No eligible files or topics at this level.\n", stdout);
            if (sh_contexts.size() == 1) {
                fputs("No extended help available at this time.\n", stdout);
                sh_teardown();
                break;
            }
            // A level with nothing to show is dropped and its parent tried next; only at the top
            // level does this end the help scan.
            sh_old_context();
            continue;
        }
        int r = s_cmdloop();
        // Saved before the next pass, which selects the innermost level's context again.
        s_save_context();
        if (r == -1) {
            sh_teardown();
            break;
        }
    }
    reader_state().mode = oldmode;
    return 0;
}

void sh_install() {
    scan_mode_ops& ops = scan_state().s_mode_ops[S_HELP];
    ops.docmd = sh_docmd;
    ops.get_statchars = sh_get_statchars;
    ops.get_desc = sh_get_desc;
    ops.refresh_top = sh_refresh_top;
    ops.refresh_bot = scan_plain_bottom;
    ops.help = help_scanhelp;
}

} // namespace vonk
