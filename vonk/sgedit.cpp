// Text entries of group scan and the editing menu that adds entries to the
// current topic file or creates the user's own top file.
#include "sgedit.h"

#include "intrp.h"
#include "scan.h"
#include "scangroup.h"
#include "scanmisc.h"
#include "term.h"
#include "url.h"
#include "util.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace vonk {

namespace {

void no_help() {
    fputs("No help available (yet).\n", stdout);
}

// The directory of the innermost group-scan file, for ':' names; the
// messages are the caller's.
enum class Where { ok, no_level, no_slash };
// The result tells the two failures apart so that each caller can print its own text. Use dir only
// on Where::ok: with no_level it has not been assigned, and with no_slash it is empty.
Where current_dir(std::string& dir) {
    std::string cur;
    if (!sg_current_file(cur) || cur.empty()) return Where::no_level;
    dir = scan_dir_of(filexp(cur.c_str()));
    return dir.empty() ? Where::no_slash : Where::ok;
}

// The root directory is special because a slash is always inserted: "/" and "top" give "/top"
// rather than "//top", while "/a/b" and "top" give "/a/b/top".
std::string join(const std::string& dir, const std::string& rest) {
    return (dir == "/" ? "" : dir) + "/" + rest;
}

// Adds one entry at the end of the current file, leaving the existing lines alone. On failure it
// prints the message itself and returns false, so callers need not report anything.
bool append_line(const std::string& line) {
    std::string path = sg_edit_path();
    if (path.empty()) {
        fputs("\nCould not find the current group scan file.\n", stdout);
        return false;
    }
    FILE* f = fopen(path.c_str(), "a");
    bool ok = f && fprintf(f, "%s\n", line.c_str()) >= 0;
    // Output is buffered, so a write error such as a full disk may only show up when the file is
    // closed. The result of fclose therefore counts as much as that of fprintf.
    if (f && fclose(f) != 0) ok = false;
    if (!ok) {
        printf("\nCould not open the following file (for writing):\n%s\n", path.c_str());
        return false;
    }
    sg_reuse_file();
    return true;
}

// Building a std::string from a null pointer is undefined, so null becomes an empty string here.
// The callers treat empty text as no answer.
std::string get_text() {
    const char* t = menu_get_text();
    return t ? t : "";
}

// add_entry puts the result between double quotes, so a double quote typed by the user must not
// survive. It becomes two single quotes: say "hi" turns into say ''hi''. Tabs become single
// spaces.
std::string get_description() {
    fputs("\nEnter the description that will appear in group scan mode:\n", stdout);
    std::string in = get_text(), out;
    for (char c : in) {
        if (c == '\t')
            out += ' ';
        else if (c == '"')
            out += "''";
        else
            out += c;
    }
    return out;
}

std::string get_group_list() {
    fputs("\nEnter a list of newsgroups separated by commas or spaces:\n", stdout);
    fputs("(The '*' character can be used as a shortcut, as in alt.*)\n", stdout);
    return get_text();
}

// Asks until it has a non-empty name, so an empty result can only mean that the user chose 0. A
// full path is returned as typed and its first character is checked later by sg_ext_touch. A
// relative name gets a leading ':', for instance ":fantasy/top", which sg_ext_touch resolves
// against the current directory.
std::string get_file_name() {
    for (;;) {
        fputs("0) Exit.\n", stdout);
        fputs("1) Enter a full path.\n", stdout);
        fputs("2) Enter a file name relative to the current directory.\n", stdout);
        fputs("h) Help.\n", stdout);
        std::string name;
        switch (menu_get_char()) {
        case '0':
            return "";
        case '1':
            fputs("Enter the full path name:\n", stdout);
            name = get_text();
            break;
        case '2':
            fputs("Enter the file name or path:\n", stdout);
            name = get_text();
            // The prefix is added only to real input; a lone ":" would pass the check below and
            // end the loop.
            if (!name.empty()) name = ":" + name;
            break;
        case 'h':
            fputs("Here are some samples of full file names:\n", stdout);
            fputs("/usr/local/lib/news/topics/top\n", stdout);
            fputs("%p/bar_ick\n", stdout);
            fputs("~someone/News/scangroups/top\n\n", stdout);
            fputs("Names relative to the current directory are more\n", stdout);
            fputs("portable.  They look like:\n", stdout);
            fputs("foo_bar\n", stdout);
            fputs("fantasy/top\n\n", stdout);
            continue;
        default:
            continue;
        }
        if (!name.empty()) return name;
    }
}

// Makes sure the file behind an entry exists, creating it with a one-line header if needed. A
// leading '@' only selects the wording of that header and is removed before the path is worked
// out.
bool sg_ext_touch(const std::string& entered) {
    std::string name = entered;
    const char* kind = "group scan file";
    if (!name.empty() && name[0] == '@') {
        name.erase(0, 1);
        kind = "virtual group";
    }
    // The test for an empty name has to stay: strchr also matches the terminating null, so an
    // empty name would otherwise count as having a valid first character.
    if (name.empty() || !strchr("%/~:", name[0])) {
        printf("Bad file name: %s\n", name.c_str());
        return false;
    }
    std::string path;
    if (name[0] == ':') {
        std::string dir;
        switch (current_dir(dir)) {
        case Where::no_level:
            fputs("\nCould not find current group scan file.\n", stdout);
            return false;
        case Where::no_slash:
            fputs("\nCurrent file name has no '/'.\n", stdout);
            return false;
        case Where::ok:
            path = join(dir, name.substr(1));
            break;
        }
    } else
        path = filexp(name.c_str());
    // A readable file is accepted as it stands. This must come before the fopen below, whose "w"
    // mode would empty it.
    if (access(path.c_str(), R_OK) == 0) return true;
    // fopen can create the file but not missing directories above it, so this call comes first.
    makedir(path.c_str(), 1);
    FILE* f = fopen(path.c_str(), "w");
    bool ok = f && fprintf(f, "### Vonk %s\n", kind) >= 0;
    if (f && fclose(f) != 0) ok = false;
    if (!ok) printf("\nCould not open (for writing) the file:\n%s\n", path.c_str());
    return ok;
}

// Choice 1 writes the bare group list; the others write a quoted description followed by a target.
// With choice 3, description Jazz and relative name foo, the line is "Jazz" @:foo. An empty answer
// at any prompt drops the entry before anything is appended.
void add_entry(char what) {
    std::string line;
    if (what == '1') {
        line = get_group_list();
        if (line.empty()) return;
    } else {
        std::string desc = get_description();
        if (desc.empty()) return;
        std::string target;
        if (what == '2') {
            target = get_group_list();
        } else {
            fputs(what == '3' ? "\nEnter the filename of the virtual group:\n"
                              : "\nEnter the filename you wish to link to:\n",
                  stdout);
            target = get_file_name();
            if (target.empty()) return;
            // The '@' is added before the call to sg_ext_touch, which picks the header by it, and
            // it also stays in the line that is written.
            if (what == '3') target = "@" + target;
            // Touching the file first means that no entry is added for a target that could not be
            // created.
            if (!sg_ext_touch(target)) return;
        }
        if (target.empty()) return;
        line = "\"" + desc + "\" " + target;
    }
    append_line(line);
}

void add_menu() {
    for (;;) {
        fputs("\nAdd something to this file:\n", stdout);
        fputs("0) Exit.\n", stdout);
        fputs("1) Add one or more newsgroups to this file.\n", stdout);
        fputs("2) Add a sub-list of newsgroups to this file.\n", stdout);
        fputs("3) Add a virtual group to this file.\n", stdout);
        fputs("4) Add a link to another file.\n", stdout);
        char c = menu_get_char();
        if (c == '0') return;
        if (c == 'h') {
            no_help();
            continue;
        }
        // add_entry takes any character other than 1, 2 or 3 as a link, so other keys must be
        // stopped here.
        if (c < '1' || c > '4') continue;
        add_entry(c);
        menu_pause_key();
    }
}

void make_top_file() {
    std::string top = std::string(filexp(getval("SCANGROUPS", "%p/scangroups"))) + "/top";
    // F_OK asks only whether the file exists, so even an unreadable top file is kept and not
    // replaced.
    if (access(top.c_str(), F_OK) == 0) {
        printf("\nYou have an old top file named:\n%s\n", top.c_str());
        fputs("If you wish to create a new top-level file, you will have\n", stdout);
        fputs("to remove the old file.\n", stdout);
    } else {
        fputs("Creating a new group scan top file.\n", stdout);
        // This check only chooses the message. The new file refers to %X/default_topic whether or
        // not it was found.
        fputs(access(filexp("%X/default_topic"), R_OK) == 0
                  ? "Found the system-wide default topic file.\n"
                  : "System-wide default topic file not found.\n",
              stdout);
        makedir(top.c_str(), 1);
        // The entries have the same form as those from add_entry, with '@' marking the virtual
        // group. The % names are stored unexpanded.
        std::string text = "### Vonk group scan mode top file.\n"
                           "\n\"All newsgroups in .newsrc\" *\n"
                           "\n\"System default file\" %X/default_topic\n"
                           "\n\"Groups by hierarchies\" %X/hier_groups\n"
                           "\n\"Hotlist\" @%p/hotlist.vonk\n";
        if (replace_file(top, text, ".tmp"))
            fputs("Done.  Quit vonk and restart to use the new top file.\n", stdout);
        else
            printf("Could not open file for writing:\n%s\n", top.c_str());
    }
    menu_pause_key();
}

} // namespace

// Each kind of name is reduced to one local path, which is then checked and paged in a single
// place. The URL: prefix is matched in any letter case, and the download goes to a temporary file.
void sg_show_text(const std::string& name) {
    std::string path, tmp;
    bool ok = true;
    if (strncasecmp(name.c_str(), "URL:", 4) == 0) {
        tmp = temp_filename();
        ok = url_get(name.c_str() + 4, tmp.c_str());
        path = tmp;
    } else if (!name.empty() && name[0] == ':') {
        std::string dir;
        switch (current_dir(dir)) {
        case Where::no_level:
            fputs("(:file found without group scan context)\n", stdout);
            fputs("Ignoring...\n", stdout);
            ok = false;
            break;
        case Where::no_slash:
            fputs("(error: current location has no '/')\n", stdout);
            ok = false;
            break;
        case Where::ok:
            path = join(dir, name.substr(1));
            break;
        }
    } else
        path = filexp(name.c_str());
    // ok is tested first because path is still empty when the current directory could not be
    // determined.
    if (!ok || access(path.c_str(), R_OK) != 0) {
        fputs("File could not be shown.\n", stdout);
        fputs("Press any key to continue.\n", stdout);
        get_anything();
    } else
        scan_page_file("SCANPAGER", path);
    // tmp is set only for a URL, and before the download starts, so the temporary file is removed
    // after a failed fetch too while the user's own files are never touched.
    if (!tmp.empty()) unlink(tmp.c_str());
}

void sg_ext_menu() {
    fputs("Group scan mode editing menu.\n", stdout);
    for (;;) {
        fputs("0) Exit.\n", stdout);
        fputs("1) Add something to this file.\n", stdout);
        fputs("   (newsgroups, sub-lists, files, and virtual groups.)\n", stdout);
        fputs("2) Edit the current group scan file.\n", stdout);
        fputs("3) Create a personalized top file for group scan mode.\n", stdout);
        fputs("   (You only need to do this once.)\n", stdout);
        switch (menu_get_char()) {
        case '0':
            return;
        case '1':
            add_menu();
            break;
        case '2':
            // Without a file to edit, the break leaves only the switch and the menu is shown
            // again.
            if (sg_edit_path().empty()) {
                s_beep();
                break;
            }
            sg_edit_file();
            sg_reuse_file();
            // The file may have changed in the editor, so both flags are set in the shared scan
            // state before control goes back to the caller.
            scan_state().s_cur.refill = true;
            scan_state().s_cur.ref_all = true;
            return;
        case '3':
            make_top_file();
            break;
        case 'h':
            no_help();
            break;
        default:
            break;
        }
    }
}

} // namespace vonk
