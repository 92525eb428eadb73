// Outside programs started from the scan modes.
#include "scanmisc.h"

#include "intrp.h"
#include "scan.h"
#include "term.h"
#include "util.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace vonk {

// Runs an editor or a pager on a scan-mode file through /bin/sh, and formats small pieces of
// scan-screen text. Both runs keep one order: resetty() before the shell starts, noecho_cbreak()
// once it is back, so that the scan loop reads single keys again.
std::string scan_dir_of(const std::string& name) {
    size_t slash = name.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : name.substr(0, slash);
}

// A label of 45 characters gives a space, 40 characters and "...", 44 in all; one of exactly 40
// passes uncut.
std::string scan_title(const std::string& label) {
    return label.size() > 40 ? " " + label.substr(0, 40) + "..." : " " + label;
}

void scan_plain_bottom() {
    tputs_str(term_state().SO);
    s_put_cut(s_mail_and_place());
    tputs_str(term_state().SE);
    tputs_str(term_state().CE);
}

void scan_edit_file(const char* what, const std::string& path) {
    const char* ed = getenv("VISUAL");
    // An empty variable counts as unset, so VISUAL, EDITOR and vi are tried in turn.
    if (!ed || !*ed) ed = getenv("EDITOR");
    std::string editor = ed && *ed ? ed : "/usr/bin/vi";
    editor = filexp(editor.c_str());
    std::string cmd = editor + " " + shell_quote(path);
    printf("\nEditing %s %s:\n%s\n", what, path.c_str(), cmd.c_str());
    // The heading must leave the stdio buffer before the editor writes to the same terminal.
    fflush(stdout);
    resetty();
    char old[4096];
    bool have_old = getcwd(old, sizeof old) != nullptr;
    std::string dir = scan_dir_of(path);
    if (!dir.empty() && chdir(dir.c_str()) != 0)
        printf("Can't chdir to directory %s\n", dir.c_str());
    else
        doshell("/bin/sh", cmd.c_str());
    if (have_old && chdir(old) != 0) printf("Can't chdir to directory %s\n", old);
    noecho_cbreak();
}

void scan_page_file(const char* setting, const std::string& path) {
    const char* pager = getval(setting, nullptr);
    if (!pager || !*pager) pager = getval("PAGER", "more");
    std::string cmd = std::string(filexp(pager)) + " " + shell_quote(path);
    resetty();
    doshell("/bin/sh", cmd.c_str());
    noecho_cbreak();
    get_anything();
    eat_typeahead();
}

} // namespace vonk
