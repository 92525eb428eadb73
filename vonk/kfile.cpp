// KILL files on disk: reading their lines, appending, rewriting the local
// file under a temporary name, and the editor command.
#include "kfile.h"

#include "common.h"
#include "intrp.h"
#include "ngdata.h"
#include "settings.h"
#include "sw.h"
#include "term.h"
#include "util.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vonk {

std::vector<ThreadAction> (*kfile_thread_actions)() = nullptr;
bool has_normal_kills = false, exitcmds = false, kill_mentioned = false;
art_num killfirst = 0;
FILE* localkfp = nullptr;
FILE* globkfp = nullptr;

KillLine parse_kill_line(const char* line) {
    KillLine k;
    if (!strncmp(line, "THRU", 4)) {
        k.kind = KillKind::Thru;
        k.thru = atol(line + 4);
    } else if (*line == '/' || *line == '?') {
        k.kind = KillKind::Search;
    } else if (*line == '&') {
        k.kind = KillKind::Switch;
    } else if (*line == '<') {
        k.kind = KillKind::Thread;
        const char* sp = strchr(line, ' ');
        k.msgid = sp ? std::string(line, sp) : line;
        k.action = sp ? sp + 1 : "T,";
    } else if (*line == '*') {
        k.kind = line[1] == 'j'   ? KillKind::StarJ
                 : line[1] == 'X' ? KillKind::StarX
                                  : KillKind::Star;
    } else if (*line == 'X') {
        k.kind = KillKind::Exit;
        k.rest = line + 1;
    }
    return k;
}

unsigned short thread_action_flags(const std::string& action) {
    size_t at = !action.empty() && action[0] == 'T';
    switch (at < action.size() ? action[at] : '\0') {
    case '+':
        return auto_select_thread;
    case '.':
        return auto_select_subthread;
    case 'j':
    case 'J':
        return auto_kill_thread;
    case ',':
        return auto_kill_subthread;
    default:
        return 0;
    }
}

char thread_action_char(unsigned short f) {
    if (f & auto_kill_thread) return 'J';
    if (f & auto_kill_subthread) return ',';
    if (f & auto_select_thread) return '+';
    if (f & auto_select_subthread) return '.';
    return '?';
}

namespace {

std::string local_path() {
    return filexp(getval("KILLLOCAL", dflt::KILLLOCAL));
}

// Reads a whole stream from its start.
std::string slurp(FILE* f) {
    std::string text;
    rewind(f);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    return text;
}

} // namespace

FILE* open_kfile(bool local) {
    FILE*& slot = local ? localkfp : globkfp;
    if (slot) fclose(slot);
    slot = nullptr;
    std::string path = filexp(local ? getval("KILLLOCAL", dflt::KILLLOCAL)
                                    : getval("KILLGLOBAL", dflt::KILLGLOBAL));
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && st.st_size == 0) unlink(path.c_str());
    slot = fopen(path.c_str(), "r");
    return slot;
}

void mention(const char* text) {
    if (verbose) {
        standout_text(text);
        putchar('\n');
    } else {
        putchar('.');
    }
    fflush(stdout);
}

void kf_append(const char* line) {
    std::string path = local_path();
    if (makedir(path.c_str(), 1) == 0) {
        printf(verbose ? "\nDepositing command in %s..." : "\n--> %s...", path.c_str());
        fflush(stdout);
        if (novice_delays) sleep(2);
        FILE* f = fopen(path.c_str(), "a+");
        if (f) {
            if (fseek(f, -1, SEEK_END) == 0 && getc(f) != '\n') putc('\n', f);
            fseek(f, 0, SEEK_END);
            fprintf(f, "%s\n", line);
            bool ok = fclose(f) == 0;
            if (!localkfp) open_kfile(true);
            fputs(ok ? "done\n" : "\n", stdout);
            if (!ok) printf("Can't open %s\n", path.c_str());
        } else {
            printf("Can't open %s\n", path.c_str());
        }
    }
    has_normal_kills = true;
}

bool rewritten_kfile(const std::string& old, bool have_old, long thru,
                     const std::vector<ThreadAction>& actions, std::string* out) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < old.size();) {
        size_t nl = old.find('\n', at);
        if (nl == std::string::npos) nl = old.size();
        lines.push_back(old.substr(at, nl - at));
        at = nl + 1;
    }
    if (have_old && localkf_changes == 1) {
        bool empty = lines.empty() || (lines.size() == 1 && !strncmp(lines[0].c_str(), "THRU", 4));
        if (empty) return false;
    }
    std::string text = "THRU " + std::to_string(thru) + "\n", stars;
    for (const std::string& l : lines) {
        if (!strncmp(l.c_str(), "THRU", 4) || l[0] == '<' || l[0] == 'T') continue;
        (l[0] == '*' ? stars : text) += l + "\n";
    }
    text += stars;
    for (const ThreadAction& a : actions)
        if (a.auto_flags) text += a.msgid + " T" + thread_action_char(a.auto_flags) + "\n";
    *out = text;
    return true;
}

void rewrite_kfile(long thru) {
    std::string old;
    bool have_old = localkfp != nullptr;
    if (have_old) old = slurp(localkfp);
    std::vector<ThreadAction> actions;
    if (kfile_thread_actions) actions = kfile_thread_actions();
    std::string path = local_path(), text;
    if (!have_old) makedir(path.c_str(), 1);
    if (rewritten_kfile(old, have_old, thru, actions, &text)) {
        if (!replace_file(path, text, ".new")) {
            printf("Can't create %s\n", path.c_str());
            localkf_changes = 0;
            has_normal_kills = false;
            return;
        }
    } else {
        unlink(path.c_str());
    }
    open_kfile(true);
    localkf_changes = 0;
    has_normal_kills = false;
}

std::string kfile_edit_command(const std::string& path) {
    const char* ed = getenv("VISUAL");
    if (!ed || !*ed) ed = getenv("EDITOR");
    std::string editor = ed && *ed ? ed : filexp("/usr/bin/vi");
    return editor + " " + shell_quote(path);
}

int edit_kfile(bool in_group) {
    if (in_group && localkf_changes) rewrite_kfile(lastart);
    std::string path = filexp(in_group ? getval("KILLLOCAL", dflt::KILLLOCAL)
                                       : getval("KILLGLOBAL", dflt::KILLGLOBAL));
    if (makedir(path.c_str(), 1) != 0) {
        printf("Can't make %s\n", path.c_str());
        return -1;
    }
    std::string cmd = kfile_edit_command(path);
    printf("\nEditing %s KILL file:\n%s\n", in_group ? "local" : "global", cmd.c_str());
    fflush(stdout);
    resetty();
    int status = doshell("/bin/sh", cmd.c_str());
    noecho_cbreak();
    FILE* f = open_kfile(in_group);
    if (in_group && f) {
        has_normal_kills = false;
        char line[1024];
        rewind(f);
        while (fgets(line, sizeof line, f))
            if (*line == '*' || *line == '/') has_normal_kills = true;
    }
    return status;
}

void kfile_init() {
    later.edit_kfile = [] { edit_kfile(false); };
}

} // namespace vonk
