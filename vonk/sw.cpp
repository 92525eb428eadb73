// Switches from the library INIT file, JUPINIT/RUVINIT and the command line.
#include "sw.h"

#include "common.h"
#include "final.h"
#include "intrp.h"
#include "term.h"
#include "util.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace vonk {

bool checkflag = false, use_threads = true, thread_always = false, auto_arrow_macros = true;
bool breadth_first = false, bkgnd_spinner = false, erase_screen = false, novice_delays = true;
bool fuzzyGet = false, append_unsub = false, dont_filter_control = false;
bool kill_thru_kludge = true, keep_the_group_static = false, muck_up_clear = false;
bool can_home_clear = false, mbox_always = false, norm_always = false, quickstart = false;
bool findlast = false, suppress_cn = false, verbose = true, typeahead = false;
bool unbroken_subjects = false, unsafe_rc_saves = false, verify = false;
int docheckwhen = 20, gline = 0, join_subject_len = 0, marking = 0, marking_areas = 0;
int olden_days = 0;
char auto_select_postings = 0;
std::string charsets = "patm", indstr = ">", cwd, select_order = "lms";
int countdown = 5, scanon = 0, max_tree_lines = 6, select_on = 0;
char end_select = 'Z', page_select = '>';
long actFetchTime = 300;
int try_ov = 1, try_mt = 1;
bool sw_in_startup = false;

// The settings of this build, shown by -V and the version command.
static const char* PATCHLEVEL = "4.4 (vonk 1.0)";
static const char* REPORT_ADDRESS = "Send problem reports to the distribution's maintainers.";

void jup_version() {
    printf("\nJup version:%s.\nConfigured for ", PATCHLEVEL);
    fputs("NNTP news access.\n", stdout);
    printf("%s\n", REPORT_ADDRESS);
}

void sw_file(char** buffer, bool complain) {
    std::string name = *buffer;
    (*buffer)[0] = '\0';
    FILE* fp = fopen(name.c_str(), "r");
    if (!fp) {
        if (complain) printf("Can't open %s\n", name.c_str());
        return;
    }
    std::string text;
    char chunk[1024];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, fp)) > 0)
        text.append(chunk, n);
    fclose(fp);
    // Only a final line end goes: a file without one keeps its last word whole.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    sw_list(text.c_str());
}

void sw_list(const char* text) {
    std::vector<std::string> words;
    const char* p = text;
    char quote = 0;
    for (;;) {
        while (*p && (isspace(static_cast<unsigned char>(*p)) || *p == '#')) {
            if (*p == '#')
                while (*p && *p != '\n')
                    p++;
            else
                p++;
        }
        if (!*p) break;
        std::string word;
        while (*p) {
            if (*p == '\\' && p[1]) {
                if (p[1] != '\n') word += p[1];
                p += 2;
                continue;
            }
            if (quote) {
                if (*p == quote)
                    quote = 0;
                else
                    word += *p;
                p++;
                continue;
            }
            if (isspace(static_cast<unsigned char>(*p))) break;
            if (*p == '\'' || *p == '"') {
                quote = *p++;
                continue;
            }
            word += *p++;
        }
        words.push_back(word);
    }
    if (quote) printf("Unmatched %c in switch\n", quote);
    for (const std::string& w : words)
        decode_switch(w.c_str());
}

static int baud() {
    return just_a_sec * 10;
}

static const char* skip_eq(const char* s) {
    return *s == '=' ? s + 1 : s;
}

void decode_switch(const char* s) {
    while (isspace(static_cast<unsigned char>(*s)))
        s++;
    if (*s != '-' && *s != '+') {
        setngtodo(s);
        emptyOnly = true;
        return;
    }
    bool upordown = *s++ == '-';
    if (*s == '=') {
        const char* name = s + 1;
        const char* end = name;
        while (*end && *end != '-' && *end != '+')
            end++;
        const char* term = getenv("TERM");
        bool same = term && strlen(term) == static_cast<size_t>(end - name) &&
                    strncmp(term, name, end - name) == 0;
        if (*end && same == upordown) decode_switch(end);
        return;
    }
    if (isdigit(static_cast<unsigned char>(*s))) {
        int speed = atoi(s);
        while (isdigit(static_cast<unsigned char>(*s)))
            s++;
        // only a signed switch can follow; a bare number is no group pattern
        if (*s != '-' && *s != '+') return;
        if (upordown ? baud() <= speed : baud() >= speed) decode_switch(s);
        return;
    }
    char c = *s++;
    switch (c) {
    case '/':
        if (checkflag) break;
        if (upordown) {
            export_env("SAVEDIR", "%p/%c");
            export_env("SAVENAME", "%a");
        } else {
            export_env("SAVEDIR", "%p");
            export_env("SAVENAME", "%^C");
        }
        break;
    case 'a':
        thread_always = upordown;
        break;
    case 'A':
        auto_arrow_macros = upordown;
        break;
    case 'b':
        breadth_first = upordown;
        break;
    case 'B':
        bkgnd_spinner = upordown;
        break;
    case 'c':
        checkflag = upordown;
        break;
    case 'C':
        docheckwhen = atoi(skip_eq(s));
        break;
    case 'd': {
        if (checkflag) break;
        s = skip_eq(s);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) {
            // the previous save directory is gone; the name is taken as given
        }
        cwd = s;
        break;
    }
    case 'e':
        erase_screen = upordown;
        break;
    case 'E': {
        char tmpbuf[1024];
        safecpy(tmpbuf, skip_eq(s), sizeof tmpbuf);
        char* eq = strchr(tmpbuf, '=');
        if (eq) {
            *eq = '\0';
            export_env(tmpbuf, eq + 1);
        } else
            export_env(tmpbuf, "");
        break;
    }
    case 'f':
        novice_delays = !upordown;
        break;
    case 'F':
        indstr = s;
        break;
    case 'g':
        gline = atoi(s) - 1;
        break;
    case 'G':
        if (!upordown)
            fuzzyGet = false;
        else if (sw_in_startup || active_file_open)
            fuzzyGet = true;
        break;
    case 'h':
    case 'H': {
        if (checkflag) break;
        std::string prefix;
        for (; *s; s++)
            prefix += static_cast<char>(tolower(static_cast<unsigned char>(*s)));
        if (later.set_header_flags) later.set_header_flags(prefix.c_str(), c == 'H', upordown);
        break;
    }
    case 'i':
        initlines = atoi(skip_eq(s));
        initlines_specified = true;
        break;
    case 'I':
        append_unsub = upordown;
        break;
    case 'j':
        dont_filter_control = upordown;
        break;
    case 'J': {
        s = skip_eq(s);
        int len = isdigit(static_cast<unsigned char>(*s)) ? atoi(s) : (upordown ? 30 : 0);
        if (later.change_join_subject_len)
            later.change_join_subject_len(len);
        else
            join_subject_len = len;
        break;
    }
    case 'k':
        kill_thru_kludge = upordown;
        break;
    case 'K':
        keep_the_group_static = upordown;
        break;
    case 'l':
        muck_up_clear = upordown;
        break;
    case 'L':
        can_home_clear = upordown;
        break;
    case 'm':
        if (isdigit(static_cast<unsigned char>(*s))) {
            marking_areas = atoi(s);
            while (isdigit(static_cast<unsigned char>(*s)))
                s++;
        } else
            marking_areas = 1;
        s = skip_eq(s);
        marking = upordown ? (*s == 'u' ? 2 : 1) : 0;
        break;
    case 'M':
        mbox_always = upordown;
        break;
    case 'N':
        norm_always = upordown;
        break;
    case 'n':
        fputs("This isn't readnews.  Don't use -n.\n\n", stdout);
        break;
    case 'o':
        s = skip_eq(s);
        olden_days = isdigit(static_cast<unsigned char>(*s)) ? atoi(s) : upordown;
        break;
    case 'O': {
        s = skip_eq(s);
        if (!*s) break;
        auto refuse = [](char ch) {
            if (verbose)
                printf("\nIgnoring unrecognized -O option: %c\n", ch);
            else
                printf("\nIgnoring -O with %c\n", ch);
        };
        if (later.set_sel_mode && !later.set_sel_mode(*s)) refuse(*s);
        if (s[1] && later.set_sel_sort && !later.set_sel_sort(s[1])) refuse(s[1]);
        break;
    }
    case 'p':
        s = skip_eq(s);
        if (upordown)
            auto_select_postings = (*s == '+' || *s == '.' || *s == 'p') ? *s : '.';
        else
            auto_select_postings = 0;
        break;
    case 'q':
        quickstart = upordown;
        break;
    case 'Q':
        s = skip_eq(s);
        if (*s) charsets = s;
        break;
    case 'r':
        findlast = upordown;
        break;
    case 's':
        s = skip_eq(s);
        if (isdigit(static_cast<unsigned char>(*s))) {
            countdown = atoi(s);
            suppress_cn = false;
        } else if (upordown)
            suppress_cn = true;
        else {
            countdown = 5;
            suppress_cn = false;
        }
        break;
    case 'S':
        s = skip_eq(s);
        scanon = isdigit(static_cast<unsigned char>(*s)) ? atoi(s) : (upordown ? 3 : 0);
        break;
    case 't':
        verbose = !upordown;
        if (upordown) novice_delays = false;
        break;
    case 'T':
        typeahead = upordown;
        break;
    case 'u':
        unbroken_subjects = upordown;
        break;
    case 'U':
        unsafe_rc_saves = upordown;
        break;
    case 'v':
        verify = upordown;
        break;
    case 'V':
        jup_version();
        putchar('\n');
        if (sw_in_startup) finalize(0);
        break;
    case 'x':
        s = skip_eq(s);
        if (isdigit(static_cast<unsigned char>(*s))) {
            max_tree_lines = atoi(s);
            if (max_tree_lines > 11 || max_tree_lines < 0) max_tree_lines = 11;
            while (isdigit(static_cast<unsigned char>(*s)))
                s++;
        } else
            max_tree_lines = 6;
        if (*s) select_order = std::string(s).substr(0, 3);
        use_threads = upordown;
        break;
    case 'X':
        s = skip_eq(s);
        if (isdigit(static_cast<unsigned char>(*s))) {
            select_on = atoi(s);
            while (isdigit(static_cast<unsigned char>(*s)))
                s++;
        } else
            select_on = upordown ? 1 : 0;
        if (*s) end_select = *s++;
        if (*s) page_select = *s;
        break;
    case 'z':
        s = skip_eq(s);
        if (*s)
            actFetchTime = atol(s) * 60;
        else
            actFetchTime = upordown ? 300 : 0;
        break;
    case 'Z':
        s = skip_eq(s);
        if (try_ov > 0) try_ov = 0;
        if (try_mt > 0) try_mt = 0;
        if (!upordown) break;
        for (; *s; s++) {
            if (*s == 'o' && try_ov == 0)
                try_ov = sw_in_startup || !later.ov_init ? 1 : (later.ov_init() ? 1 : -1);
            else if (*s == 't' && try_mt == 0)
                try_mt = sw_in_startup || !later.mt_init ? 1 : (later.mt_init() ? 1 : -1);
        }
        break;
    default:
        if (verbose)
            printf("\nIgnoring unrecognized switch: -%c\n", c);
        else
            printf("\nIgnoring -%c\n", c);
        break;
    }
}

void sw_init(int argc, char** argv, char** buffer) {
    sw_in_startup = true;
    if (argc >= 2 && strcmp(argv[1], "-c") == 0) checkflag = true;
    interp(*buffer, 1024, "%X/INIT");
    sw_file(buffer, false);
    const char* env = nullptr;
    if (use_threads) {
        env = getenv("JUPINIT");
        if (env && !*env) env = nullptr;
    }
    if (!env) env = getenv("RUVINIT");
    if (env && *env) {
        char value[1024];
        safecpy(value, env, sizeof value);
        if (value[0] == '/') {
            safecpy(*buffer, value, 1024);
            sw_file(buffer, true);
        } else
            sw_list(value);
    }
    for (int i = 1; i < argc; i++)
        decode_switch(argv[i]);
    sw_in_startup = false;
}

static char sign(bool on) {
    return on ? '-' : '+';
}

void pr_switches() {
    fputs("\nCurrent switch settings:\n", stdout);
    const char* sd = getval("SAVEDIR", "%p");
    printf("%c/ ", strcmp(sd, "%p/%c") == 0 ? '-' : '+');
    printf("%ca %cA %cb %cB %cc ", sign(thread_always), sign(auto_arrow_macros),
           sign(breadth_first), sign(bkgnd_spinner), sign(checkflag));
    printf("-C%d -d%s %ce %cf -F\"%s\" -g%d %cG\n", docheckwhen, cwd.c_str(), sign(erase_screen),
           sign(!novice_delays), indstr.c_str(), gline + 1, sign(fuzzyGet));
    if (verbose && later.header_type_name) {
        for (int i = 1; i <= 39; i++) {
            bool hidden = later.header_type_hidden && later.header_type_hidden(i);
            const char* name = later.header_type_name(i);
            printf("%ch%s%c", sign(hidden), name ? name : "", i % 5 ? ' ' : '\n');
        }
        putchar('\n');
    }
    printf("-i%d %cI %cj ", initlines, sign(append_unsub), sign(dont_filter_control));
    if (join_subject_len)
        printf("-J%d ", join_subject_len);
    else
        fputs("+J ", stdout);
    printf("%ck %cK %cl %cL ", sign(kill_thru_kludge), sign(keep_the_group_static),
           sign(muck_up_clear), sign(can_home_clear));
    if (marking)
        printf("-m%d%c ", marking_areas, marking == 2 ? 'u' : 's');
    else
        fputs("+m ", stdout);
    printf("%cM %cN ", sign(mbox_always), sign(norm_always));
    if (olden_days)
        printf("-o%d ", olden_days);
    else
        fputs("+o ", stdout);
    if (auto_select_postings)
        printf("-p%c ", auto_select_postings);
    else
        fputs("+p ", stdout);
    printf("%cq -Q%s %cr ", sign(quickstart), charsets.c_str(), sign(findlast));
    if (countdown)
        printf("-s%d ", countdown);
    else
        printf("%cs ", sign(suppress_cn));
    if (scanon)
        printf("-S%d ", scanon);
    else
        fputs("+S ", stdout);
    putchar('\n');
    printf("%ct %cT %cu %cU %cv ", sign(!verbose), sign(typeahead), sign(unbroken_subjects),
           sign(unsafe_rc_saves), sign(verify));
    if (use_threads)
        printf("-x%d%s ", max_tree_lines, select_order.c_str());
    else
        fputs("+x ", stdout);
    if (select_on)
        printf("-X%d%c%c ", select_on, end_select, page_select);
    else
        fputs("+X ", stdout);
    if (actFetchTime)
        printf("-z%ld ", actFetchTime / 60);
    else
        fputs("+z ", stdout);
    if (try_ov > 0 || try_mt > 0) {
        fputs("-Z", stdout);
        if (try_ov > 0) putchar('o');
        if (try_mt > 0) putchar('t');
        putchar(' ');
    } else
        fputs("+Z ", stdout);
    fputs("\n\n", stdout);
    if (!ngtodo.empty()) {
        fputs(verbose ? "Current restriction:" : "Only:", stdout);
        for (const std::string& p : ngtodo)
            printf(" %s", p.c_str());
        fputs("\n\n", stdout);
    } else if (verbose)
        fputs("No restriction.\n\n", stdout);
}

void cwd_check() {
    if (cwd.empty()) cwd = filexp("~/News");
    std::string wanted = cwd;
    if (chdir(cwd.c_str()) != 0) {
        char name[1024];
        safecpy(name, filexp(cwd.c_str()), sizeof name);
        if (makedir(name, 0) >= 0 && chdir(name) == 0) {
            // made it
        } else {
            char tmpbuf[512];
            interp(tmpbuf, sizeof tmpbuf, "%~/News");
            std::string used = makedir(tmpbuf, 0) < 0 ? homedir : std::string(tmpbuf);
            if (chdir(used.c_str()) != 0 && chdir(homedir.c_str()) != 0) {
                // nowhere to go; the directory stays as it was
            }
            if (verbose)
                printf("Cannot make directory %s--\n\tarticles will be saved to %s\n\n",
                       wanted.c_str(), used.c_str());
            else
                printf("Can't make %s--\n\tusing %s\n\n", wanted.c_str(), used.c_str());
        }
    }
    char where[4096];
    std::string here = getcwd(where, sizeof where) ? where : homedir;
    if (access(here.c_str(), W_OK) != 0) {
        if (verbose)
            printf("Current directory %s is not writeable--\n\tarticles will be saved to home "
                   "directory\n\n",
                   here.c_str());
        else
            printf("%s not writeable--using ~\n\n", here.c_str());
        here = homedir;
    }
    cwd = here;
}

} // namespace vonk
