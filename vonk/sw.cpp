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

// The switches: set only by decode_switch (command line, environment and the
// & command), read throughout the reader: one object of them.
static Switches the_switches;
// Hands out a reference, so a field written by a switch is seen by the next reader of it and there
// is no copy to refresh.
Switches& switches() {
    return the_switches;
}

// The settings of this build, shown by -V and the version command.
static const char* const PATCHLEVEL = "4.4 (vonk 1.0)";
static const char* const REPORT_ADDRESS = "Send problem reports to the distribution's maintainers.";

void jup_version() {
    printf("\nJup version:%s.\nConfigured for ", PATCHLEVEL);
    fputs("NNTP news access.\n", stdout);
    printf("%s\n", REPORT_ADDRESS);
}

// The buffer carries the file name in and is blanked once the name is copied, so the caller finds
// it empty afterwards whether or not the file could be opened.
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
    // Reading in chunks sets no limit on the file's length, and appending by count keeps stale
    // bytes of the chunk out of the text after a short read.
    while ((n = fread(chunk, 1, sizeof chunk, fp)) > 0)
        text.append(chunk, n);
    fclose(fp);
    // Only a final line end goes: a file without one keeps its last word whole.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    sw_list(text.c_str());
}

// The text is split completely before the first word is decoded, and the words are then taken in
// order, so a later switch overrides an earlier one. Quotes may open and close inside a word: -F">
// " becomes one word, with the blank kept and the quotes gone.
void sw_list(const char* text) {
    std::vector<std::string> words;
    const char* p = text;
    char quote = 0;
    for (;;) {
        // A # starts a comment only between words; inside a word it is an ordinary character, so
        // a#b stays whole.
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
            // The backslash is looked at before the quotes and so works inside them too. Before a
            // line end both bytes vanish, which joins the lines. A backslash that is the last byte
            // of the text fails the p[1] test and is kept as a letter.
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
    // Running out of text inside quotes earns a message and no more; the words gathered so far,
    // the unfinished one included, are still decoded.
    if (quote) printf("Unmatched %c in switch\n", quote);
    for (const std::string& w : words)
        decode_switch(w.c_str());
}

// just_a_sec counts characters per second at ten bits each, so 960 stands for 9600 baud. term_init
// fills it from the terminal's speed, so speed switches depend on that having run.
static int baud() {
    return term_state().just_a_sec * 10;
}

// Drops one optional '=', which makes -J=45 and -J45 mean the same.
static const char* skip_eq(const char* s) {
    return *s == '=' ? s + 1 : s;
}

// One switch being decoded: its letter, its sign and the rest of the word.
struct Switch {
    char letter;
    bool on; // '-' turns the switch on, '+' off
    const char* arg;
};

// Picks one of two pairs of save names. pr_switches recognises the first pair by comparing SAVEDIR
// with the same text, %p/%c, so a change here has to be made there as well.
static void sw_save_names(const Switch& w) {
    if (switches().checkflag) return;
    if (w.on) {
        export_env("SAVEDIR", "%p/%c");
        export_env("SAVENAME", "%a");
    } else {
        export_env("SAVEDIR", "%p");
        export_env("SAVENAME", "%^C");
    }
}

static void sw_save_dir(const Switch& w) {
    if (switches().checkflag) return;
    // Entering the directory named earlier lets a relative name build on it: after -dnews -dtmp
    // the process stands in news, and cwd_check looks for tmp from there. With no earlier name
    // there is nothing to enter.
    if (!switches().cwd.empty() && chdir(switches().cwd.c_str()) != 0) {
        // the previous save directory is gone; the name is taken as given
    }
    switches().cwd = skip_eq(w.arg);
}

static void sw_environment(const Switch& w) {
    char tmpbuf[1024];
    safecpy(tmpbuf, skip_eq(w.arg), sizeof tmpbuf);
    // The split is at the first '=' after the optional leading one, so -EOPTS=a=b sets OPTS to
    // a=b. A word with no further '=' sets the variable to an empty value.
    char* eq = strchr(tmpbuf, '=');
    if (eq) {
        *eq = '\0';
        export_env(tmpbuf, eq + 1);
    } else
        export_env(tmpbuf, "");
}

// Turning it off always works, but turning it on needs start-up or an open active file; at other
// times the request is dropped without a message.
static void sw_fuzzy_get(const Switch& w) {
    if (!w.on)
        switches().fuzzyGet = false;
    else if (switches().sw_in_startup || reader_state().active_file_open)
        switches().fuzzyGet = true;
}

// -h hides the header kinds of a name prefix, -H gives them the special treatment
static void sw_header_flags(const Switch& w) {
    if (switches().checkflag) return;
    std::string prefix;
    for (const char* s = w.arg; *s; s++)
        prefix += static_cast<char>(tolower(static_cast<unsigned char>(*s)));
    // Both letters arrive here, and the hook learns from the comparison with 'H' which one was
    // given. The prefix is in lower case by now, so -hFrom and -hfrom ask for the same thing.
    if (upper.set_header_flags) upper.set_header_flags(prefix.c_str(), w.letter == 'H', w.on);
}

// A number beats the sign: -J45 and +J45 both give 45, while a bare -J gives 30 and a bare +J
// gives 0. If the hook is set it receives the length, and the field is not written here.
static void sw_join_subject(const Switch& w) {
    const char* s = skip_eq(w.arg);
    int len = isdigit(static_cast<unsigned char>(*s)) ? atoi(s) : (w.on ? 30 : 0);
    if (upper.change_join_subject_len)
        upper.change_join_subject_len(len);
    else
        switches().join_subject_len = len;
}

// The number stands directly after the letter and the kind after an optional '=': -m2=u stores 2
// areas and marking 2, a bare -m stores 1 and 1. With +m the marking becomes 0, yet the areas are
// still set.
static void sw_marking(const Switch& w) {
    const char* s = w.arg;
    if (isdigit(static_cast<unsigned char>(*s))) {
        switches().marking_areas = atoi(s);
        while (isdigit(static_cast<unsigned char>(*s)))
            s++;
    } else
        switches().marking_areas = 1;
    s = skip_eq(s);
    switches().marking = w.on ? (*s == 'u' ? 2 : 1) : 0;
}

// The first character is the mode and the second the sort. Each goes to its own hook, so a refused
// mode does not keep the sort from being tried. An empty value changes nothing.
static void sw_selector_order(const Switch& w) {
    const char* s = skip_eq(w.arg);
    if (!*s) return;
    auto refuse = [](char ch) {
        if (switches().verbose)
            printf("\nIgnoring unrecognized -O option: %c\n", ch);
        else
            printf("\nIgnoring -O with %c\n", ch);
    };
    if (upper.set_sel_mode && !upper.set_sel_mode(*s)) refuse(*s);
    if (s[1] && upper.set_sel_sort && !upper.set_sel_sort(s[1])) refuse(s[1]);
}

// Anything but the three known characters falls back to '.', so -p and -px both store '.', and the
// field is either 0 or a character that pr_switches can print.
static void sw_auto_select_postings(const Switch& w) {
    const char* s = skip_eq(w.arg);
    if (w.on)
        switches().auto_select_postings = (*s == '+' || *s == '.' || *s == 'p') ? *s : '.';
    else
        switches().auto_select_postings = 0;
}

// With a number, as in -s3, the countdown is 3 and counts are shown. A bare -s sets suppress_cn
// and leaves the countdown alone; a bare +s goes back to 5.
static void sw_countdown(const Switch& w) {
    const char* s = skip_eq(w.arg);
    if (isdigit(static_cast<unsigned char>(*s))) {
        switches().countdown = atoi(s);
        switches().suppress_cn = false;
    } else if (w.on)
        switches().suppress_cn = true;
    else {
        switches().countdown = 5;
        switches().suppress_cn = false;
    }
}

static void sw_version(const Switch&) {
    jup_version();
    putchar('\n');
    // Given during start-up the switch leads on to finalize; given later, from the & command, it
    // just prints the version.
    if (switches().sw_in_startup) finalize(0);
}

// In -x20ml the 20 is outside 0 to 11 and becomes 11, and the order becomes ml; at most three
// letters are taken. A bare -x sets 6 lines and keeps the order. The sign alone decides
// use_threads, so +x8 still stores the 8.
static void sw_threads(const Switch& w) {
    const char* s = skip_eq(w.arg);
    if (isdigit(static_cast<unsigned char>(*s))) {
        switches().max_tree_lines = atoi(s);
        if (switches().max_tree_lines > 11 || switches().max_tree_lines < 0)
            switches().max_tree_lines = 11;
        while (isdigit(static_cast<unsigned char>(*s)))
            s++;
    } else
        switches().max_tree_lines = 6;
    if (*s) switches().select_order = std::string(s).substr(0, 3);
    switches().use_threads = w.on;
}

// In -X2Q+ the number is 2, Q ends the selector and + pages it. Either key may be left out and
// then keeps its earlier value.
static void sw_select_on(const Switch& w) {
    const char* s = skip_eq(w.arg);
    if (isdigit(static_cast<unsigned char>(*s))) {
        switches().select_on = atoi(s);
        while (isdigit(static_cast<unsigned char>(*s)))
            s++;
    } else
        switches().select_on = w.on ? 1 : 0;
    // The pointer moves on only past a key that is there, so with none the next test sees the same
    // terminator and does not run beyond the word.
    if (*s) switches().end_select = *s++;
    if (*s) switches().page_select = *s;
}

// The value is given in minutes and kept in seconds: -z10 stores 600, a bare -z 300 and a bare +z
// 0. pr_switches divides by 60 to show it again.
static void sw_active_fetch(const Switch& w) {
    const char* s = skip_eq(w.arg);
    if (*s)
        switches().actFetchTime = atol(s) * 60;
    else
        switches().actFetchTime = w.on ? 300 : 0;
}

static void sw_overview_and_thread_files(const Switch& w) {
    const char* s = skip_eq(w.arg);
    // Only positive values go back to 0. A -1 from a failed start survives, and since the loop
    // acts on 0 alone, that source is not tried again by a later switch.
    if (switches().try_ov > 0) switches().try_ov = 0;
    if (switches().try_mt > 0) switches().try_mt = 0;
    if (!w.on) return;
    for (; *s; s++) {
        // During start-up the 1 is just a wish, because the hook is not called yet. Later on the
        // hook runs at once and its answer decides between 1 and -1. A letter left out of the
        // value leaves its source at 0.
        if (*s == 'o' && switches().try_ov == 0)
            switches().try_ov =
                switches().sw_in_startup || !upper.ov_init ? 1 : (upper.ov_init() ? 1 : -1);
        else if (*s == 't' && switches().try_mt == 0)
            switches().try_mt =
                switches().sw_in_startup || !upper.mt_init ? 1 : (upper.mt_init() ? 1 : -1);
    }
}

struct SwitchKind {
    char letter;
    void (*run)(const Switch&);
};

// decode_switch runs the first row whose letter matches, so a second row for a letter would have
// no effect. The rows f and t store the opposite of the sign because their fields name the
// opposite state. The row g stores one less than typed, -g5 giving 4, and pr_switches adds the one
// back.
static const SwitchKind switch_kinds[] = {
    {'/', sw_save_names},
    {'a', [](const Switch& w) { switches().thread_always = w.on; }},
    {'A', [](const Switch& w) { switches().auto_arrow_macros = w.on; }},
    {'b', [](const Switch& w) { switches().breadth_first = w.on; }},
    {'B', [](const Switch& w) { switches().bkgnd_spinner = w.on; }},
    {'c', [](const Switch& w) { switches().checkflag = w.on; }},
    {'C', [](const Switch& w) { switches().docheckwhen = atoi(skip_eq(w.arg)); }},
    {'d', sw_save_dir},
    {'e', [](const Switch& w) { switches().erase_screen = w.on; }},
    {'E', sw_environment},
    {'f', [](const Switch& w) { switches().novice_delays = !w.on; }},
    {'F', [](const Switch& w) { switches().indstr = w.arg; }},
    {'g', [](const Switch& w) { switches().gline = atoi(w.arg) - 1; }},
    {'G', sw_fuzzy_get},
    {'h', sw_header_flags},
    {'H', sw_header_flags},
    {'i',
     [](const Switch& w) {
         term_state().initlines = atoi(skip_eq(w.arg));
         // Marks the count as the user's own; set_initlines then leaves it alone whatever the line
         // speed or window size.
         term_state().initlines_specified = true;
     }},
    {'I', [](const Switch& w) { switches().append_unsub = w.on; }},
    {'j', [](const Switch& w) { switches().dont_filter_control = w.on; }},
    {'J', sw_join_subject},
    {'k', [](const Switch& w) { switches().kill_thru_kludge = w.on; }},
    {'K', [](const Switch& w) { switches().keep_the_group_static = w.on; }},
    {'l', [](const Switch& w) { switches().muck_up_clear = w.on; }},
    {'L', [](const Switch& w) { switches().can_home_clear = w.on; }},
    {'m', sw_marking},
    {'M', [](const Switch& w) { switches().mbox_always = w.on; }},
    {'N', [](const Switch& w) { switches().norm_always = w.on; }},
    {'n', [](const Switch&) { fputs("This isn't readnews.  Don't use -n.\n\n", stdout); }},
    {'o',
     [](const Switch& w) {
         const char* s = skip_eq(w.arg);
         // A number is stored as it is, even after '+'; without one the sign is stored as 1 or 0.
         switches().olden_days = isdigit(static_cast<unsigned char>(*s)) ? atoi(s) : w.on;
     }},
    {'O', sw_selector_order},
    {'p', sw_auto_select_postings},
    {'q', [](const Switch& w) { switches().quickstart = w.on; }},
    {'Q',
     [](const Switch& w) {
         const char* s = skip_eq(w.arg);
         // An empty value keeps the earlier character sets, whichever sign is used.
         if (*s) switches().charsets = s;
     }},
    {'r', [](const Switch& w) { switches().findlast = w.on; }},
    {'s', sw_countdown},
    {'S',
     [](const Switch& w) {
         const char* s = skip_eq(w.arg);
         switches().scanon = isdigit(static_cast<unsigned char>(*s)) ? atoi(s) : (w.on ? 3 : 0);
     }},
    {'t',
     [](const Switch& w) {
         switches().verbose = !w.on;
         // The short messages also end the novice pauses. The way back is not symmetrical: +t
         // restores the long messages, but the pauses need a +f.
         if (w.on) switches().novice_delays = false;
     }},
    {'T', [](const Switch& w) { switches().typeahead = w.on; }},
    {'u', [](const Switch& w) { switches().unbroken_subjects = w.on; }},
    {'U', [](const Switch& w) { switches().unsafe_rc_saves = w.on; }},
    {'v', [](const Switch& w) { switches().verify = w.on; }},
    {'V', sw_version},
    {'x', sw_threads},
    {'X', sw_select_on},
    {'z', sw_active_fetch},
    {'Z', sw_overview_and_thread_files},
};

// -=TERM-switches: only for (or, with '+', not for) the terminal named
static void decode_terminal_switch(const char* name, bool upordown) {
    // The name ends at the first sign, which is also where the inner switch begins: -=vt100-e
    // splits into vt100 and -e. Without an inner switch there is nothing to run.
    const char* end = name;
    while (*end && *end != '-' && *end != '+')
        end++;
    const char* term = getenv("TERM");
    // Comparing the lengths first keeps vt100 from matching vt10. Without TERM no name matches, so
    // the '+' form applies its switch.
    bool same = term && strlen(term) == static_cast<size_t>(end - name) &&
                strncmp(term, name, end - name) == 0;
    if (*end && same == upordown) decode_switch(end);
}

// -SPEED-switches: only at (or, with '+', below) that speed
static void decode_speed_switch(const char* s, bool upordown) {
    int speed = atoi(s);
    while (isdigit(static_cast<unsigned char>(*s)))
        s++;
    // only a signed switch can follow; a bare number is no group pattern
    if (*s != '-' && *s != '+') return;
    // By this test -1200-e runs -e when baud() is 1200 or less, and +1200-e runs it when baud() is
    // 1200 or more; at exactly 1200 both do.
    if (upordown ? baud() <= speed : baud() >= speed) decode_switch(s);
}

void decode_switch(const char* s) {
    while (isspace(static_cast<unsigned char>(*s)))
        s++;
    // A word without a sign is no switch: it goes to setngtodo, and pr_switches shows the
    // resulting list as the current restriction.
    if (*s != '-' && *s != '+') {
        setngtodo(s);
        reader_state().emptyOnly = true;
        return;
    }
    bool upordown = *s++ == '-';
    // The two conditional forms call back into this function with the rest of the word, so
    // conditions can be chained: -=vt100-1200-e tests the terminal, then the speed, and only then
    // decodes -e.
    if (*s == '=') return decode_terminal_switch(s + 1, upordown);
    if (isdigit(static_cast<unsigned char>(*s))) return decode_speed_switch(s, upordown);
    char c = *s++;
    for (const SwitchKind& k : switch_kinds)
        if (k.letter == c) return k.run(Switch{c, upordown, s});
    if (switches().verbose)
        printf("\nIgnoring unrecognized switch: -%c\n", c);
    else
        printf("\nIgnoring -%c\n", c);
}

// The sources are read from the most general to the most particular, INIT file, environment,
// command line, so that the later ones win. The buffer must hold 1024 bytes, the size assumed
// wherever it is filled here.
void sw_init(int argc, char** argv, char** buffer) {
    switches().sw_in_startup = true;
    // A leading -c is noticed before any source is read, because the save and header switches do
    // nothing once checkflag is set. The argument loop meets it again, which does no harm.
    if (argc >= 2 && strcmp(argv[1], "-c") == 0) switches().checkflag = true;
    interp(*buffer, 1024, "%X/INIT");
    // A missing INIT file is passed over in silence, whereas a file named in the environment gets
    // a message if it can't be opened.
    sw_file(buffer, false);
    const char* env = nullptr;
    // This is tested after the INIT file, so a +x in that file already leads past JUPINIT to
    // RUVINIT. An empty JUPINIT counts as unset.
    if (switches().use_threads) {
        env = getenv("JUPINIT");
        if (env && !*env) env = nullptr;
    }
    if (!env) env = getenv("RUVINIT");
    if (env && *env) {
        char value[1024];
        safecpy(value, env, sizeof value);
        // A value that starts with a slash names a file of switches; anything else is itself the
        // list.
        if (value[0] == '/') {
            safecpy(*buffer, value, 1024);
            sw_file(buffer, true);
        } else
            sw_list(value);
    }
    for (int i = 1; i < argc; i++)
        decode_switch(argv[i]);
    // From here on -V no longer ends the run, and -Z calls its init hooks at once instead of
    // storing a wish.
    switches().sw_in_startup = false;
}

static char sign(bool on) {
    return on ? '-' : '+';
}

// Prints the settings in the syntax decode_switch reads, '-' for on and '+' for off, undoing the
// shifts made on storing, such as the one in -g and the minutes in -z.
void pr_switches() {
    fputs("\nCurrent switch settings:\n", stdout);
    const char* sd = getval("SAVEDIR", "%p");
    printf("%c/ ", strcmp(sd, "%p/%c") == 0 ? '-' : '+');
    printf("%ca %cA %cb %cB %cc ", sign(switches().thread_always),
           sign(switches().auto_arrow_macros), sign(switches().breadth_first),
           sign(switches().bkgnd_spinner), sign(switches().checkflag));
    printf("-C%d -d%s %ce %cf -F\"%s\" -g%d %cG\n", switches().docheckwhen, switches().cwd.c_str(),
           sign(switches().erase_screen), sign(!switches().novice_delays),
           switches().indstr.c_str(), switches().gline + 1, sign(switches().fuzzyGet));
    if (switches().verbose && upper.header_type_name) {
        for (int i = 1; i <= 39; i++) {
            bool hidden = upper.header_type_hidden && upper.header_type_hidden(i);
            const char* name = upper.header_type_name(i);
            // Five names make a row. The count stops at 39, in the middle of a row, so the newline
            // after the loop closes it.
            printf("%ch%s%c", sign(hidden), name ? name : "", i % 5 ? ' ' : '\n');
        }
        putchar('\n');
    }
    printf("-i%d %cI %cj ", term_state().initlines, sign(switches().append_unsub),
           sign(switches().dont_filter_control));
    if (switches().join_subject_len)
        printf("-J%d ", switches().join_subject_len);
    else
        fputs("+J ", stdout);
    printf("%ck %cK %cl %cL ", sign(switches().kill_thru_kludge),
           sign(switches().keep_the_group_static), sign(switches().muck_up_clear),
           sign(switches().can_home_clear));
    if (switches().marking)
        printf("-m%d%c ", switches().marking_areas, switches().marking == 2 ? 'u' : 's');
    else
        fputs("+m ", stdout);
    printf("%cM %cN ", sign(switches().mbox_always), sign(switches().norm_always));
    if (switches().olden_days)
        printf("-o%d ", switches().olden_days);
    else
        fputs("+o ", stdout);
    if (switches().auto_select_postings)
        printf("-p%c ", switches().auto_select_postings);
    else
        fputs("+p ", stdout);
    printf("%cq -Q%s %cr ", sign(switches().quickstart), switches().charsets.c_str(),
           sign(switches().findlast));
    if (switches().countdown)
        printf("-s%d ", switches().countdown);
    else
        printf("%cs ", sign(switches().suppress_cn));
    if (switches().scanon)
        printf("-S%d ", switches().scanon);
    else
        fputs("+S ", stdout);
    putchar('\n');
    printf("%ct %cT %cu %cU %cv ", sign(!switches().verbose), sign(switches().typeahead),
           sign(switches().unbroken_subjects), sign(switches().unsafe_rc_saves),
           sign(switches().verify));
    if (switches().use_threads)
        printf("-x%d%s ", switches().max_tree_lines, switches().select_order.c_str());
    else
        fputs("+x ", stdout);
    if (switches().select_on)
        printf("-X%d%c%c ", switches().select_on, switches().end_select, switches().page_select);
    else
        fputs("+X ", stdout);
    if (switches().actFetchTime)
        printf("-z%ld ", switches().actFetchTime / 60);
    else
        fputs("+z ", stdout);
    // Both 0 and -1 are shown as off; only a source that is wanted or running gets its letter.
    if (switches().try_ov > 0 || switches().try_mt > 0) {
        fputs("-Z", stdout);
        if (switches().try_ov > 0) putchar('o');
        if (switches().try_mt > 0) putchar('t');
        putchar(' ');
    } else
        fputs("+Z ", stdout);
    fputs("\n\n", stdout);
    if (!reader_state().ngtodo.empty()) {
        fputs(switches().verbose ? "Current restriction:" : "Only:", stdout);
        for (const std::string& p : reader_state().ngtodo)
            printf(" %s", p.c_str());
        fputs("\n\n", stdout);
    } else if (switches().verbose)
        fputs("No restriction.\n\n", stdout);
}

// Settles the save directory in falling order of preference: the name as given, the expanded name,
// created if need be, then News under the home directory, then the home directory itself. The
// process changes into the one found.
void cwd_check() {
    if (switches().cwd.empty()) switches().cwd = filexp("~/News");
    std::string wanted = switches().cwd;
    if (chdir(switches().cwd.c_str()) != 0) {
        char name[1024];
        safecpy(name, filexp(switches().cwd.c_str()), sizeof name);
        if (makedir(name, 0) >= 0 && chdir(name) == 0) {
            // made it
        } else {
            char tmpbuf[512];
            interp(tmpbuf, sizeof tmpbuf, "%~/News");
            std::string used =
                makedir(tmpbuf, 0) < 0 ? interp_state().homedir : std::string(tmpbuf);
            if (chdir(used.c_str()) != 0 && chdir(interp_state().homedir.c_str()) != 0) {
                // nowhere to go; the directory stays as it was
            }
            if (switches().verbose)
                printf("Cannot make directory %s--\n\tarticles will be saved to %s\n\n",
                       wanted.c_str(), used.c_str());
            else
                printf("Can't make %s--\n\tusing %s\n\n", wanted.c_str(), used.c_str());
        }
    }
    char where[4096];
    // Asking the system for the directory turns a relative name into an absolute one, so cwd stays
    // valid after later directory changes. If the path can't be had, the home directory stands in.
    std::string here = getcwd(where, sizeof where) ? where : interp_state().homedir;
    if (access(here.c_str(), W_OK) != 0) {
        if (switches().verbose)
            printf("Current directory %s is not writeable--\n\tarticles will be saved to home "
                   "directory\n\n",
                   here.c_str());
        else
            printf("%s not writeable--using ~\n\n", here.c_str());
        here = interp_state().homedir;
    }
    switches().cwd = here;
}

} // namespace vonk
