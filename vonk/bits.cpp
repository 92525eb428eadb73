// Per-article read marks of the open group and their round trip through
// the .newsrc read list.
#include "bits.h"

#include "head.h"
#include "ngdata.h"
#include "nntp.h"
#include "rcln.h"
#include "rcstuff.h"
#include "ruv.h"
#include "term.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vonk {

// Turns the open group's read list into af_read flags on the article records and back, keeping the
// row's unread count in step as articles change state. rc_to_bits sets flags, count and firstart
// on entry; oneless_artnum and onemore then change a flag and the count together, and bits_to_rc
// writes the list anew from the flags. Read articles queued by chase_later wait for chase_xrefs,
// which marks their copies in other groups. The row is top_state().ng and the numbers run from
// absfirst to lastart.
static ReadMarksState the_read_marks;
ReadMarksState& read_marks_state() {
    return the_read_marks;
}

static uint16_t dummy_flags;

static void clear_flags(uint16_t& fl, unsigned bits) {
    fl = static_cast<uint16_t>(fl & ~bits);
}

// an article the server no longer has stays read
static void mark_unread(uint16_t& fl) {
    if (!(fl & af_missing)) clear_flags(fl, af_read);
}

// The scratch word is set afresh on each miss, so a write through the returned reference for a
// number out of range is lost and touches no record.
uint16_t& flags_of(art_num n) {
    article_rec* a = n <= active_state().lastart ? article_ptr(n) : nullptr;
    if (!a) {
        dummy_flags = af_read | af_missing;
        return dummy_flags;
    }
    return a->flags;
}

// With absfirst 1, lastart 10 and the list 1-3,5,8-9, firstart becomes 4 and unread starts at 7;
// item 5 takes one off and 8-9 two, leaving 4 for articles 4, 6, 7 and 10.
void rc_to_bits() {
    int r = top_state().ng;
    if (active_state().lastart >= active_state().absfirst) grow_cache(active_state().lastart);
    std::vector<ReadItem> items = parse_readlist(rc_list(r));
    size_t k = 0;
    if (!items.empty() && items[0].range && items[0].lo == 1) {
        read_marks_state().firstart = std::max(items[0].hi + 1, active_state().absfirst);
        k = 1;
    } else
        read_marks_state().firstart = active_state().absfirst;
    for (art_num i = active_state().absfirst;
         i < read_marks_state().firstart && i <= active_state().lastart; i++)
        flags_of(i) |= af_read;
    long unread = static_cast<long>(active_state().lastart) - read_marks_state().firstart + 1;
    art_num pos = read_marks_state().firstart;
    for (; k < items.size(); k++) {
        // The limits let an item wholly above lastart run no read loop, while the gap before it is
        // still marked unread.
        art_num lo = std::min(std::max(items[k].lo, read_marks_state().firstart),
                              active_state().lastart + 1);
        art_num hi = std::min(items[k].hi, active_state().lastart);
        for (; pos < lo; pos++)
            mark_unread(flags_of(pos));
        for (art_num i = lo; i <= hi; i++) {
            flags_of(i) |= af_read;
            unread--;
        }
        if (hi + 1 > pos) pos = hi + 1;
    }
    for (; pos <= active_state().lastart; pos++)
        mark_unread(flags_of(pos));
    // The sum can fall below zero: a list of 1-12 with lastart 10 puts firstart at 13, and 10 - 13
    // + 1 = -2 is stored as 0.
    newsrc_state().toread[r] = unread < 0 ? 0 : unread;
}

// Everything below the first unread article folds into the leading range, numbers under absfirst
// included. With absfirst 5, lastart 10 and 5, 6 and 9 read, f stops at 7, the list is " 1-6,9"
// and 3 stay unread.
void bits_to_rc() {
    int r = top_state().ng;
    art_num f = active_state().absfirst;
    while (f <= active_state().lastart && (flags_of(f) & af_read))
        f++;
    char b[64];
    std::string list;
    snprintf(b, sizeof b, " 1-%ld,", static_cast<long>(f - 1));
    list = b;
    long unread = 0;
    for (art_num i = f; i <= active_state().lastart; i++) {
        if (!(flags_of(i) & af_read)) {
            unread++;
            continue;
        }
        art_num a = i;
        while (i < active_state().lastart && (flags_of(i + 1) & af_read))
            i++;
        if (i > a)
            snprintf(b, sizeof b, "%ld-%ld,", static_cast<long>(a), static_cast<long>(i));
        else
            snprintf(b, sizeof b, "%ld,", static_cast<long>(a));
        list += b;
    }
    // There is always a comma to drop, as the leading range is written even when it is 1-0.
    list.pop_back();
    set_rc_list(r, list);
    reader_state().rc_changed = true;
    if (newsrc_state().rcchar[r] == '!') {
        printf("\n\nUnsubscribed to newsgroup %s\n", rc_name(r));
        newsrc_state().toread[r] = TR_UNSUB;
    } else
        newsrc_state().toread[r] = unread;
}

// An article already read returns early, so the unread and selected counts drop once, however many
// copies or commands mark it.
void oneless_artnum(art_num n) {
    if (n < active_state().absfirst || n > active_state().lastart) return;
    uint16_t& fl = flags_of(n);
    if (fl & af_read) return;
    fl |= af_read;
    if (fl & af_sel) {
        clear_flags(fl, af_sel);
        reader_state().selected_count--;
    }
    if (newsrc_state().toread[top_state().ng] > 0) newsrc_state().toread[top_state().ng]--;
}

void chase_later(art_num n) {
    article_rec* a = article_ptr(n);
    // the shared empty text: known to have no copies elsewhere
    if (!a || a->xrefs == &nullstr || (a->flags & af_chase_xref)) return;
    // The flag keeps a record from being counted twice; chase_xrefs uses chase_count to stop its
    // walk early.
    a->flags |= af_chase_xref;
    read_marks_state().chase_count++;
}

void onemissing(art_num n) {
    // The article is marked read before it is marked missing, so that the unread count gives it
    // up. The cached and threaded flags then make art_data pass over it.
    oneless_artnum(n);
    if (n >= active_state().absfirst && n <= active_state().lastart) {
        uint16_t& fl = flags_of(n);
        fl |= af_missing | af_cached | af_threaded;
        clear_flags(fl, af_has_re | af_delayed_unmark | af_from_short);
    }
}

void check_first(art_num n) {
    art_num m = std::max(n, active_state().absfirst);
    if (m < read_marks_state().firstart) read_marks_state().firstart = m;
}

void onemore(art_num n) {
    if (n < active_state().absfirst || n > active_state().lastart) return;
    uint16_t& fl = flags_of(n);
    if (!(fl & af_read)) return;
    // firstart has to move down with the article, or a walk that starts there would miss it.
    check_first(n);
    clear_flags(fl, af_read | af_del);
    newsrc_state().toread[top_state().ng]++;
}

void delay_unmark(art_num n) {
    uint16_t& fl = flags_of(n);
    if (fl & af_delayed_unmark) return;
    // Set once per article, so a repeated call leaves dmcount alone.
    fl |= af_delayed_unmark;
    reader_state().dmcount++;
}

void yankback(CommandLine& line) {
    if (!reader_state().dmcount) return;
    const char* s = reader_state().dmcount == 1 ? "" : "s";
    if (reader_state().mode == 't')
        snprintf(line.text, sizeof line.text, "Returned %ld Marked article%s.",
                 reader_state().dmcount, s);
    else
        printf("\nReturning %ld Marked article%s...\n", reader_state().dmcount, s);
    for (art_num i = active_state().absfirst; i <= active_state().lastart; i++) {
        uint16_t& fl = flags_of(i);
        if ((fl & af_delayed_unmark) && !(fl & af_missing)) {
            // art follows each returned article, so the reader ends on the highest-numbered one.
            reader_state().art = i;
            onemore(i);
        }
        clear_flags(fl, af_delayed_unmark);
    }
    reader_state().dmcount = 0;
}

void setmissingbits() {
    if (!nntp_listgroup()) return;
    art_num next = active_state().absfirst;
    char line[512];
    for (;;) {
        int whole = nntp_gets(line, sizeof line);
        if (whole && nntp_at_end(line)) break;
        art_num listed = atoi(line);
        // Numbers skipped by the server's list are gone: with next at 4 and 7 listed, 4, 5 and 6
        // become missing and next moves to 8.
        for (; next < listed && next <= active_state().lastart; next++)
            onemissing(next);
        if (listed >= next) next = listed + 1;
    }
}

// After the server's name each word is read as group:number. A word without a colon ends the scan,
// and with `really` false nothing is marked.
void chase_xref_text(art_num n, const char* xref, bool really) {
    (void)n;
    const char* p = xref;
    while (*p == ' ')
        p++;
    while (*p && *p != ' ')
        p++; // the server's name
    for (;;) {
        while (*p == ' ')
            p++;
        if (!*p) break;
        const char* w = p;
        while (*p && *p != ' ')
            p++;
        std::string word(w, p);
        size_t colon = word.find(':');
        if (colon == std::string::npos) break;
        art_num num = atoi(word.c_str() + colon + 1);
        if (num <= 0 || !really) continue;
        std::string group = word.substr(0, colon);
        if (group == reader_state().ngname) {
            if (num >= active_state().absfirst && num <= active_state().lastart)
                oneless_artnum(num);
        } else
            addartnum(num, group.c_str());
    }
}

} // namespace vonk

namespace vonk {

bool chase_xrefs(bool until_key) {
    for (art_num n = active_state().absfirst;
         read_marks_state().chase_count > 0 && n <= active_state().lastart; n++) {
        article_rec* a = article_ptr(n);
        if (!a || !(a->flags & af_chase_xref)) continue;
        // The flags and the count stay as they are, so a later call takes up the rest.
        if (until_key && input_pending()) return false;
        std::string x;
        if (!fetchcache(n, XREF_LINE, true, x)) x.clear();
        // The record is looked up again because its address does not survive a growth of the
        // article list.
        a = article_ptr(n);
        if (!a) continue;
        // Cleared even when no Xref text was found, so that the article is not tried again.
        a->flags = static_cast<uint16_t>(a->flags & ~af_chase_xref);
        read_marks_state().chase_count--;
        if (!x.empty()) chase_xref_text(n, x.c_str(), true);
    }
    read_marks_state().chase_count = 0;
    return true;
}

} // namespace vonk
