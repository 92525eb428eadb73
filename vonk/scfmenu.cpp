// Scan configuration menus: each shows its settings with their current
// state and flips one bit (or cycles one value) per choice.
#include "scfmenu.h"

#include "common.h"
#include "macro.h"
#include "scan.h"
#include "scf.h"
#include "term.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vonk {

namespace {

// Runs nested text menus that print the current settings, read one character and change one
// setting, until '0' goes back a level. Values are looked up in the user's entries, then the
// site's, then a built-in default. Changes go through scf_newval into the user's entries in
// memory, so they hide a site value and last beyond this run only once scf_cleanup has saved them.
// Most settings are bit masks handled by BitMenu, which pairs a display function with a table of
// bits; the group and misc menus handle theirs directly.
const char* text_of(const char* key, const char* dflt) {
    const char* v = scf_getval(key, 3);
    return v ? v : dflt;
}

// Text that isn't a number reads as 0. The default counts only when the key is found in neither
// list, so an entry with an empty value also gives 0.
long value_of(const char* key, const char* dflt) {
    return atol(text_of(key, dflt));
}

const char* on_off(long v, long bit) {
    return (v & bit) ? "ON" : "OFF";
}

void store(const char* key, long v) {
    char s[32];
    snprintf(s, sizeof s, "%ld", v);
    scf_newval(key, s);
}

// One bit menu: the lines are printed by `show`, choices map to bits; with
// `store_always` the value is written after every choice, '0' included.
struct BitMenu {
    // The key and the decimal text used when it has no entry.
    const char* key;
    const char* dflt;
    void (*show)(long v);
    // Must hold nbits elements in the order of the numbers that `show` prints, since the typed
    // digit is the only link between the two.
    const long* bits; // bit of choice '1' + i
    int nbits;
    bool store_always;

    // The value is read once, and from then on the local copy is what gets shown and flipped.
    // Other characters just bring the menu up again.
    void run() const {
        long v = value_of(key, dflt);
        for (;;) {
            show(v);
            char c = menu_get_char();
            // '0' gives -1 and so fails the range test below; '1' gives 0, the first bit.
            int i = c - '1';
            if (i >= 0 && i < nbits) {
                // Flipping one bit keeps the others, including bits that no menu item shows. With
                // SADISPLAY at 26 (0x02 + 0x08 + 0x10), choice 1 gives 27 and the unlisted 0x10
                // survives.
                v ^= bits[i];
                if (!store_always) store(key, v);
            }
            // Stands before the exit test, so even '0' alone turns a default or site value into an
            // entry of the user's own.
            if (store_always) store(key, v);
            if (c == '0') return;
        }
    }
};

void group_menu() {
    for (;;) {
        // Only the first character counts: a value starting with ':' is ON, and a missing or empty
        // one is OFF.
        bool on = *text_of("STARTCMD", "") == ':';
        fputs("\nGroup scan configuration menu:\n", stdout);
        fputs("0) Exit.\n", stdout);
        fputs("1) Enter group scan mode when vonk starts.\n", stdout);
        printf("   (currently %s)\n", on ? "ON" : "OFF");
        char c = menu_get_char();
        if (c == '0') return;
        if (c == '1') scf_newval("STARTCMD", on ? "^" : ":");
    }
}

// Besides the settings this draws a sample line from the same bits, so the sample must follow any
// change to the fields.
void sa_display_show(long v) {
    fputs("\nArticle scan display:\n", stdout);
    fputs("0) Exit.\n", stdout);
    printf("1) Article number (%s)\n", on_off(v, 0x01));
    printf("2) Score (%s)\n", on_off(v, 0x02));
    printf("3) Number of articles with same subject (%s)\n", on_off(v, 0x04));
    printf("4) Author (%s)\n", on_off(v, 0x08));
    printf("5) Summary (%s)\n", on_off(v, 0x20));
    printf("6) Keywords (%s)\n", on_off(v, 0x40));
    // 0x60 is 0x20 and 0x40 together, so either of the two brings the note.
    if (v & 0x60) fputs("[Note: Summary or Keywords lines will slow down vonk.]\n", stdout);
    fputs("An article will look like this:\n", stdout);
    fputs("+....  ", stdout);
    // Width of the "+....  " just printed. Each column before the author adds its own width, so
    // the extra lines start where the author or subject does: with score alone on, 7 + 7 = 14. The
    // author's width is left out on purpose of that alignment.
    int indent = 7;
    if (v & 0x01) {
        fputs(" 25652 ", stdout);
        indent += 7;
    }
    if (v & 0x02) {
        fputs("[  26] ", stdout);
        indent += 7;
    }
    if (v & 0x04) {
        fputs("(17) ", stdout);
        indent += 5;
    }
    if (v & 0x08) printf("%-17s", "Joe Vonk User");
    fputs("Subject of the article\n", stdout);
    if (v & 0x20) printf("%*sSummary: This is just a test article.\n", indent, "");
    if (v & 0x40) printf("%*sKeys: foo, bar, misc, vonk\n", indent, "");
}

// The numbers skip bits: item 6 is 0x80 and item 7 is 0x200. The order here has to match
// sa_misc_bits.
void sa_misc_show(long v) {
    fputs("\nArticle scan misc:\n", stdout);
    fputs("0) Exit.\n", stdout);
    printf("1) Show articles in score order. (%s)\n", on_off(v, 0x01));
    fputs("2) In score ordering, show newer articles first\n", stdout);
    printf("   when two articles have the same score. (%s)\n", on_off(v, 0x02));
    printf("3) Show articles that have been read before. (%s)\n", on_off(v, 0x04));
    printf("4) Follow threads when reading. (%s)\n", on_off(v, 0x08));
    printf("5) Fold subjects (hide followups with same subject). (%s)\n", on_off(v, 0x10));
    printf("6) Don't move pointer after mark/select commands. (%s)\n", on_off(v, 0x80));
    printf("7) When un-zooming, re-Fold the subjects. (%s)\n", on_off(v, 0x200));
}

// 0x10 differs from the other bits: it adds no column but picks which subject text is meant, so it
// changes the sample line only while 0x04 is on.
void sv_display_show(long v) {
    fputs("\nVirtual scan display:\n", stdout);
    fputs("0) Exit.\n", stdout);
    printf("1) Score (%s)\n", on_off(v, 0x01));
    printf("2) Author (%s)\n", on_off(v, 0x02));
    printf("3) Subject (%s)\n", on_off(v, 0x04));
    printf("4) Newsgroup (%s)\n", on_off(v, 0x08));
    printf("5) True subject (%s)\n", on_off(v, 0x10));
    fputs((v & 0x10) ? "   (Display the article's actual Subject: line.)\n"
                     : "   (Display virtual subject if available.)\n",
          stdout);
    fputs("An article will look like this:\n", stdout);
    fputs("+....  ", stdout);
    if (v & 0x01) fputs("[-18] ", stdout);
    if (v & 0x02) printf("%-17s", "Joe Vonk User");
    if (v & 0x04)
        fputs((v & 0x10) ? "Subject of the article " : "Subject or virtual subject ", stdout);
    if (v & 0x08) fputs("<soc.singles>", stdout);
    putchar('\n');
}

// Items are not in bit order: item 1 is 0x04 and item 2 is 0x01, as in sv_misc_bits. The same
// meaning can have another bit than in article scan, where score order is 0x01.
void sv_misc_show(long v) {
    fputs("\nVirtual scan misc:\n", stdout);
    fputs("0) Exit.\n", stdout);
    printf("1) Show articles in score order. (%s)\n", on_off(v, 0x04));
    printf("2) Follow threads when reading. (%s)\n", on_off(v, 0x01));
    printf("3) Add previously read articles to virtual groups. (%s)\n", on_off(v, 0x02));
    printf("4) Display previously read articles in virtual groups. (%s)\n", on_off(v, 0x08));
    fputs("[Options 3 and 4 may be changed within a virtual group.]\n", stdout);
}

void score_show(long v) {
    fputs("\nScoring configuration menu:\n", stdout);
    fputs("0) Exit.\n", stdout);
    printf("1) Score in the background (%s)\n", on_off(v, 0x01));
    printf("2) Verbose scorefile reading (%s)\n", on_off(v, 0x02));
    printf("3) Verbose score loading (%s)\n", on_off(v, 0x04));
}

// Indexed by the typed digit less one, so '5' in the first table is 0x20. A new item needs its
// place here, its line in the matching show function and a higher count in scf_menu.
const long sa_display_bits[] = {0x01, 0x02, 0x04, 0x08, 0x20, 0x40};
const long sa_misc_bits[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x80, 0x200};
const long sv_display_bits[] = {0x01, 0x02, 0x04, 0x08, 0x10};
const long sv_misc_bits[] = {0x04, 0x01, 0x02, 0x08};
const long score_bits[] = {0x01, 0x02, 0x04};

// The two-item menus of article and virtual scan.
void mode_menu(const char* title, const char* fields, const char* flags, const BitMenu& display,
               const BitMenu& misc) {
    for (;;) {
        printf("\n%s configuration menu:\n", title);
        fputs("0) Exit.\n", stdout);
        fputs("1) Change the displayed fields.\n", stdout);
        printf("   (%s)\n", fields);
        fputs("2) Change ordering and misc. flags.\n", stdout);
        printf("   (%s)\n", flags);
        char c = menu_get_char();
        if (c == '0') return;
        // Each submenu reads its value afresh when it starts and returns here on its own '0', so
        // leaving both levels takes two.
        if (c == '1') display.run();
        if (c == '2') misc.run();
    }
}

// Like store, but narrows the value to int first; the misc menu uses it for its small numbers.
void store_int(const char* key, long v) {
    char s[32];
    snprintf(s, sizeof s, "%d", static_cast<int>(v));
    scf_newval(key, s);
}

void misc_menu() {
    // The three values are read again on each pass, so the menu shows what the last choice stored.
    // It also renews `mouse`, which may point into an entry that a store has just replaced.
    for (;;) {
        long vi = value_of("SCANVI", "0");
        long arrow = value_of("VONKARROWLEVEL", "0");
        const char* mouse = text_of("VONKXMOUSE", "0");
        fputs("\nMisc. configuration menu:\n", stdout);
        fputs("0) Exit.\n", stdout);
        printf("1) In scan modes, allow VI-like movement (%s)\n", on_off(vi, 0x01));
        fputs("   (In VI-like movement 'j' moves down and 'k' moves up)\n", stdout);
        printf("2) Left/Right arrow key behavior: (%s).\n",
               (arrow & 1) ? "quit/enter level" : "previous/next page");
        // Text other than 0, 1 or 2 is shown as it stands.
        printf("3) Vonk/Xterm mouse tracking: (%s)\n", !strcmp(mouse, "0")
                                                           ? "when running under an xterm"
                                                       : !strcmp(mouse, "1") ? "always"
                                                       : !strcmp(mouse, "2") ? "never"
                                                                             : mouse);
        switch (menu_get_char()) {
        case '0':
            return;
        case '1':
            // Flips bit 1 and keeps any higher bits: 0 becomes 1, and 3 becomes 2.
            store_int("SCANVI", vi ^ 1);
            scan_state().s_mode_vi = 0;
            break;
        case '2': {
            store_int("VONKARROWLEVEL", arrow ^ 1);
            char area[1024];
            arrow_macros(area);
            break;
        }
        case '3':
            // Cycles 0, 1, 2 and back to 0. Text that isn't a number counts as 0 and so becomes 1.
            // The sum is worked out before the store, while `mouse` is still good.
            store_int("VONKXMOUSE", (atol(mouse) + 1) % 3);
            fputs("(Mouse behavior changes will occur next time vonk is run.)\n", stdout);
            break;
        default:
            break;
        }
    }
}

} // namespace

// The defaults are decimal masks: 26 shows score and author, 15 turns on the first four virtual
// scan columns, 9 and 5 both mean score order plus following threads, and 1 is background scoring.
// Each count must equal the length of its bit table, as it is the only bound on the index.
void scf_menu() {
    const BitMenu sa_display{"SADISPLAY", "26", sa_display_show, sa_display_bits, 6, true};
    const BitMenu sa_misc{"SAMODE", "9", sa_misc_show, sa_misc_bits, 7, true};
    const BitMenu sv_display{"SVDISPLAY", "15", sv_display_show, sv_display_bits, 5, true};
    const BitMenu sv_misc{"SVMODE", "5", sv_misc_show, sv_misc_bits, 4, true};
    // The one menu that stores only after a flip, so looking at it and leaving adds no entry.
    const BitMenu scoring{"SCOREMODE", "1", score_show, score_bits, 3, false};
    for (;;) {
        fputs("\nVonk configuration menu:\n", stdout);
        fputs("0) Exit.\n", stdout);
        fputs("1) Group scan mode.\n", stdout);
        fputs("2) Article scan mode.\n", stdout);
        fputs("3) Virtual scan mode.\n", stdout);
        fputs("4) Scoring.\n", stdout);
        fputs("5) Miscellaneous.\n", stdout);
        switch (menu_get_char()) {
        case '0':
            return;
        case '1':
            group_menu();
            break;
        case '2':
            mode_menu("Article scan", "Author, threadcount, summary, etc...",
                      "score ordering, fold, follow, etc...", sa_display, sa_misc);
            break;
        case '3':
            mode_menu("Virtual scan", "Author, true subject,  etc...",
                      "score ordering, follow, eligibility, etc...", sv_display, sv_misc);
            break;
        case '4':
            scoring.run();
            break;
        case '5':
            misc_menu();
            break;
        default:
            break;
        }
    }
}

} // namespace vonk
