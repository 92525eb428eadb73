// Filling the records from overview lines, 40 numbers a command.
#include "ov.h"

#include "bits.h"
#include "charsubst.h"
#include "cmpr.h"
#include "final.h"
#include "head.h"
#include "ngdata.h"
#include "nntp.h"
#include "parsedate.h"
#include "rthread.h"
#include "ruv.h"
#include "sw.h"
#include "term.h"
#include "thread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace vonk {

static OverviewState the_overview;
OverviewState& overview_state() {
    return the_overview;
}

namespace {

bool done_with(art_num n) {
    article_rec* a = article_ptr(n);
    if (!a) return true;
    return (a->flags & (top_state().ThreadedGroup ? af_threaded : af_cached)) != 0;
}

} // namespace

bool ov_init() {
    nntp_command("XOVER");
    char c = nntp_check(false);
    if (atoi(server_state().ser_line) == 500) return false;
    if (c == '2') {
        std::string line;
        while (nntp_data_line(line)) {
        }
    }
    return true;
}

void ov_close() {
    overview_state().ov_opened = false;
}

art_ref ov_parse(char* line, art_num n, bool* had_xref) {
    if (had_xref) *had_xref = false;
    art_ref r = ref_of_num(n);
    article_rec* a = rec_of(r);
    if (!a || (a->flags & af_threaded)) return 0;
    size_t len = strlen(line);
    if (len && line[len - 1] == '\n') line[--len] = 0;
    if (len && line[len - 1] == '\r') line[--len] = 0;
    std::vector<char*> f;
    for (char* p = line;;) {
        f.push_back(p);
        char* tab = strchr(p, '\t');
        if (!tab) break;
        *tab = 0;
        p = tab + 1;
    }
    if (f.size() < 8) return 0;
    // subject and author as they are shown (they may grow: UTF-8 from
    // Latin-1), the rest decoded in place
    std::string subject = decode_header(f[1]), from = decode_header(f[2]);
    for (char* field : f)
        decode_1522(field);
    if (!a->subject) set_subj_line(r, subject.c_str(), static_cast<int>(subject.size()));
    if (!a->msgid) a->msgid = rec_str(f[4]);
    if (!a->from) a->from = shared_rec_str(from);
    if (!a->date) a->date = static_cast<int32_t>(parsedate(f[3]));
    threading_state().references = f[5];
    for (size_t i = 8; i < f.size(); i++) {
        if (strncasecmp(f[i], "xref: ", 6)) continue;
        if (had_xref) *had_xref = true;
        if (!a->xrefs) set_cached_line(r, XREF_LINE, f[i] + 6);
        break;
    }
    return r;
}

namespace {

// The next chunk from n: its start (past what is cached already) and end;
// false when nothing is left up to last.
bool next_chunk(art_num& n, art_num last, art_num& end) {
    while (n <= last && done_with(n))
        n++;
    if (n > last) return false;
    end = last - n < 60 ? last : n + 39;
    while (end > n && done_with(end))
        end--;
    return true;
}

void send_chunk(art_num n, art_num end) {
    char cmd[64];
    snprintf(cmd, sizeof cmd, "XOVER %ld-%ld", static_cast<long>(n), static_cast<long>(end));
    nntp_command(cmd);
}

} // namespace

bool ov_data(art_num first, art_num last, bool in_background) {
    setspin(in_background ? 3 : 2);
    art_ref sentinel = thread_state().curr_artp;
    bool ok = true;
    std::string line;
    // In the foreground the command for the next chunk goes out before this
    // chunk's lines are read, so the server works on it meanwhile instead of
    // waiting a round trip per chunk.  (A chunk only fills the records of
    // its own numbers, so the next one is known beforehand.)
    bool ahead = false;
    art_num ahead_n = 0, ahead_end = 0;
    for (art_num n = first;;) {
        art_num end = 0;
        if (ahead) {
            n = ahead_n;
            end = ahead_end;
            ahead = false;
        } else {
            if (!next_chunk(n, last, end)) break;
            send_chunk(n, end);
        }
        if (nntp_check(false) != '2') {
            ok = false;
            break;
        }
        if (!in_background) {
            ahead_n = end + 1;
            if (next_chunk(ahead_n, last, ahead_end)) {
                send_chunk(ahead_n, ahead_end);
                ahead = true;
            }
        }
        if (!overview_state().ov_opened) {
            if (switches().verbose && !reader_state().use_runback) {
                fputs("\nGetting overview file.", stdout);
                fflush(stdout);
            }
            overview_state().ov_opened = true;
        }
        art_num seen = n - 1;
        long count = 0;
        while (nntp_data_line(line)) {
            art_num an = static_cast<art_num>(atol(line.c_str()));
            if (!reader_state().use_runback && ++count % 100 == 0) spin(1);
            if (an < n || !ok) continue;
            if (an > end) {
                seen = end;
                continue;
            }
            seen = an;
            bool had_xref;
            art_ref r = ov_parse(line.data(), an, &had_xref);
            if (!r) continue;
            article_rec& a = *rec_of(r);
            if (overview_state().ov_files_have_xrefs) {
                if (!a.xrefs) a.xrefs = &nullstr;
            } else if (had_xref) {
                for (art_num k = n; k < an; k++)
                    if (article_rec* b = article_ptr(k); b && !b->xrefs) b->xrefs = &nullstr;
                overview_state().ov_files_have_xrefs = true;
            }
            if (top_state().ThreadedGroup) {
                if (valid_article(r)) thread_article(r);
            } else if (!(a.flags & af_cached))
                cache_article(r);
            check_poster(r);
            if (int_count) {
                int_count = 0;
                ok = false;
            }
        }
        for (art_num k = n; k <= seen; k++)
            if (!done_with(k)) uncache_article(ref_of_num(k), false);
        if (seen > cache_state().last_cached) cache_state().last_cached = seen;
        if (!ok) break;
        if (in_background) {
            if (thread_state().curr_artp != sentinel) {
                pushchar(static_cast<char>(0x8C));
                ok = false;
                break;
            }
            if (input_pending()) {
                ok = false;
                break;
            }
        }
        n = end + 1;
    }
    // a stop (an interrupt) with a command still out: its reply is read away
    if (ahead && nntp_check(false) == '2')
        while (nntp_data_line(line)) {
        }
    setspin(1);
    if (ok && first <= cache_state().first_cached) {
        cache_state().first_cached = first;
        cache_state().cached_all_in_range = true;
    }
    return ok;
}

} // namespace vonk
