// The newsgroup article loop: enter the group, show its articles through
// the pager, read article-level commands and leave with the marks folded.
#include "ng.h"

#include "art.h"
#include "artio.h"
#include "bits.h"
#include "cache.h"
#include "charsubst.h"
#include "final.h"
#include "head.h"
#include "intrp.h"
#include "last.h"
#include "ngdata.h"
#include "nntp.h"
#include "rcstuff.h"
#include "rthread.h"
#include "rtsel.h"
#include "ruv.h"
#include "sw.h"
#include "term.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vonk {

const char* prompt = "%s%sWhat next? [%s]";
static const char* const article_prompt = "%s%sWhat next? [%s]";
int exit_code = 0;
static art_num curr_art = 0, recent_art = 0;

void mark_as_read() {
    if (art < absfirst || art > lastart) return;
    if (!(flags_of(art) & af_read)) checkcount++;
    oneless_artnum(art);
}

void setdfltcmd() {
    if (art <= lastart)
        dfltcmd = "npq";
    else
        dfltcmd = toread[ng] > 0 ? "npq" : "npq";
}

static void show_prompt() {
    setdfltcmd();
    if (erase_screen && can_home_clear) tputs_str(CD);
    tputs_str(SO);
    printf(prompt, "", current_charsubst(), dfltcmd.c_str());
    tputs_str(SE);
    putchar(' ');
    fflush(stdout);
}

// Moves to the next unread article after the current one.
static void next_unread() {
    art = curr_art;
    artp = curr_artp;
    inc_art(selected_only, false);
}

int art_switch() {
    switch (*buf) {
    case ' ':
    case 'n':
    case 016:
        if (art > lastart) {
            exit_code = 0;
            return 3;
        }
        next_unread();
        return 0;
    case '+':
        return art_enter_selector('+');
    case 'q':
        exit_code = 0;
        return 3;
    case '\f':
        reread = true;
        art = curr_art;
        artp = curr_artp;
        return 0;
    default:
        fputs("Type h for help.\n", stdout);
        settle_down();
        return 2;
    }
}

static void leave_group() {
    chase_xrefs(false);
    in_ng = false;
    doing_ng = false;
    artclose();
    if (later.fold_marks) later.fold_marks();
}

int do_newsgroup(const char* start_cmds) {
    char oldmode = mode;
    exit_code = 0;
    if (!access_ng()) return -1;
    forcelast = true;
    curr_artp = recent_artp = 0;
    curr_art = recent_art = lastart + 1;
    prompt = article_prompt;
    if (!use_runback) writelast();
    if (use_runback) {
        leave_group();
        mode = oldmode;
        return exit_code;
    }
    top_article();
    doing_ng = true;
    rc_changed = true;
    if (!unsafe_rc_saves) checkcount = 0;
    do_fseek = false;
    bool pending_start = start_cmds != nullptr;
    for (;;) {
        int next = 0; // 0 main loop, 1 command without prompt, 2 prompt
        mode = 'a';
        art_num last = lastart;
        if (art > last && !keep_the_group_static) {
            if (!nntp_group(ngname.c_str(), ng)) {
                fprintf(stderr, "Your server went south for the winter:\n%s\n", ser_line);
                server_end();
            }
            if (ngmax[ng] > lastart) grow_ng(ngmax[ng]);
            if (forcelast && art > last) art = lastart + 1;
        }
        if (pending_start) {
            pending_start = false;
            hide_pending();
            pushstring(start_cmds, 0);
            curr_art = art = lastart + 1;
            artp = curr_artp = 0;
            next = macro_pending() || input_pending() ? 1 : 2;
        } else if (art > lastart) {
            art = lastart + 1;
            // the last selected article was read: the selector opens by itself
            if (!forcelast && toread[ng] > 0 && selected_only && !selected_count) {
                art = curr_art;
                artp = curr_artp;
                *buf = '+';
                next = 0;
                goto prompt_loop;
            }
            count_subjects(0);
            if (curr_art != art) {
                recent_art = curr_art;
                recent_artp = curr_artp;
                curr_art = art;
                curr_artp = 0;
            }
            if (erase_screen)
                tputs_str(CL);
            else
                fputs("\n\n", stdout);
            printf(verbose ? "End of newsgroup %s." : "End of %s", ngname.c_str());
            long left = toread[ng];
            if (left > 0) printf("  (%ld article%s still unread)", left, left == 1 ? "" : "s");
            if (is_redirected) {
                if (redirected.empty())
                    fputs("\n\n** This group has been disabled by your news admin **", stdout);
                else
                    printf("\n\n** Please start using %s **", redirected.c_str());
            } else if (left <= 0 && !forcelast)
                break;
            mode = 'e';
            prompt = article_prompt;
            fputs("\n\n", stdout);
            next = 2;
        } else {
            artp = ref_of_num(art);
            if (!reread && (art < absfirst || (flags_of(art) & (af_read | af_missing)) ||
                            (selected_only && !(flags_of(art) & af_sel)))) {
                inc_art(selected_only, false);
                continue;
            }
            if (artp != curr_artp || art != curr_art) {
                recent_art = curr_art;
                recent_artp = curr_artp;
                curr_art = art;
                curr_artp = artp;
            }
            if (!parseheader(art)) {
                oneless_artnum(art);
                inc_art(selected_only, false);
                next = 2;
                goto prompt_loop;
            }
            if (!do_fseek) {
                artline = 0;
                topline = -1;
            }
            tputs_str(CL);
            int r = 0;
            if (artopen(art)) {
                r = do_article();
            } else {
                printf("%s: article is not available.\n", ngname.c_str());
                prompt = article_prompt;
            }
            if (r == 1)
                next = 3;
            else {
                if (r != 3) {
                    if (art >= absfirst) mark_as_read();
                    do_hiding = true;
                    rotate = false;
                }
                next = 2;
            }
        }
        // the prompt and the commands
    prompt_loop:
        for (;;) {
            if (next == 2) show_prompt();
            if (next == 2 || next == 1) {
                reread = false;
                forcelast = false;
                eat_typeahead();
                art = curr_art;
                artp = curr_artp;
                errno = 0;
                getcmd(buf);
                if (errno || *buf == '\f') {
                    if (LINES > 99 || int_count) {
                        int_count = 0;
                        putchar('\n');
                        next = 2;
                        continue;
                    }
                    *buf = '\f';
                }
            }
            output_chase_phrase = true;
            int r = art_switch();
            if (r == 0) break;
            if (r == 1) {
                next = 1;
                continue;
            }
            if (r == 2) {
                next = 2;
                continue;
            }
            leave_group();
            mode = oldmode;
            return exit_code;
        }
    }
    leave_group();
    mode = oldmode;
    return exit_code;
}

void ng_install() {
    later.do_newsgroup = do_newsgroup;
    rtsel_install();
}

} // namespace vonk
