// The selector's lists: the mode and order chosen, the items listed, and
// the page of them laid out on the terminal with letters and marks.
#include "rtselpage.h"

#include "bits.h"
#include "cmpr.h"
#include "intrp.h"
#include "ngdata.h"
#include "rthread.h"
#include "rtselect.h"
#include "ruv.h"
#include "settings.h"
#include "sw.h"
#include "term.h"
#include "utf8.h"

#include <algorithm>
#include <cstdio>

namespace vonk {

// Builds the selector's list of threads, subjects or articles and pages through it. A mode and a
// sort order are fixed by set_selector; init_pages then sorts, flags what is listed, counts
// articles and finds the page start, which the paging functions move. From that start layout_page
// fills the item table, drawing as it goes when display_page asks, and update_page later rewrites
// only marks that changed. All of them share selector() and thread_state(), so next_page depends
// on the counters and next-item pointers left by the latest layout.
const char sel_disp_char[] = " +-*";
static SelectorState the_selector;
SelectorState& selector() {
    return the_selector;
}

namespace {

article_rec& R(art_ref r) {
    return *rec_of(r);
}

// In thread mode (0) a subject heads an item when it is first, has no thread, or differs in thread
// from the subject before it. This holds only while subjects of one thread sit next to each other
// in the list, so each_in_item and the walks below depend on that order too.
bool is_head(const subject_rec* s) {
    return thread_state().sel_mode != 0 || !s->prev || !s->thread || s->prev->thread != s->thread;
}

subject_rec* next_item(subject_rec* s) {
    for (s = s->next; s && !is_head(s); s = s->next) {
    }
    return s;
}

subject_rec* prev_item(subject_rec* s) {
    for (s = s->prev; s && !is_head(s); s = s->prev) {
    }
    return s;
}

// Steps back from the last subject to the head of its run, so a caller walking backwards starts on
// an item and not in the middle of a thread.
subject_rec* last_item() {
    subject_rec* s = cache_state().last_subject;
    while (s && !is_head(s))
        s = s->prev;
    return s;
}

// the run of subjects an item stands for: itself, or in thread mode the
// subjects of its thread that follow it
template <class F> void each_in_item(subject_rec* s, F f) {
    f(s);
    if (thread_state().sel_mode != 0 || !s->thread) return;
    for (subject_rec* t = s->next; t && t->thread == s->thread; t = t->next)
        f(t);
}

// Sums visible articles over the whole item: in thread mode, subjects with 3 and 2 visible
// articles count as 5.
long item_arts(subject_rec* s) {
    long n = 0;
    each_in_item(s, [&](subject_rec* t) { n += t->visible_count; });
    return n;
}

int item_lines(subject_rec* s, int* state) {
    return thread_state().sel_mode == 0 ? count_thread_lines(s, state)
                                        : count_subject_lines(s, state);
}

// Gives the list size when the article is absent, so a loop starting from this index simply finds
// nothing.
size_t app_index(art_ref a) {
    auto it = std::find(thread_state().artptr_list.begin(), thread_state().artptr_list.end(), a);
    return static_cast<size_t>(it - thread_state().artptr_list.begin());
}

// Every line feed of the drawing code goes through here, because sel_goto_line moves relative to
// sel_term_line and would land on the wrong line if the count slipped.
void newline() {
    putchar('\n');
    selector().sel_term_line++;
}

void clear_line() {
    if (switches().erase_screen) tputs_str(term_state().CE);
}

// A blank letter also blanks the mark, so the further subjects of a thread, and items beyond the
// key string, show neither. The mask keeps the index within the four marks.
void letter_and_mark(char letter, int state) {
    putchar(letter);
    putchar(letter == ' ' ? ' ' : sel_disp_char[state & 3]);
}

std::string subj_column(art_ref a, int width) {
    if (!a || !R(a).subject) return "<MISSING>";
    const article_rec& r = R(a);
    const subject_rec* s = r.subject;
    // In a threaded group the thread's root counts as the first article, otherwise the subject's
    // own first. Any other article, one flagged af_has_re, or one that is not visible is passed on
    // as marked.
    art_ref first = top_state().ThreadedGroup && s->thread ? s->thread : s->first_article;
    bool marked = a != first || (r.flags & af_has_re) || !article_visible(r);
    // The first four characters of the stored subject text are left out, and a text of four or
    // fewer yields an empty column.
    return screen_safe(
        compress_subj_text(s->text.size() > 4 ? s->text.substr(4) : "", marked, width));
}

std::string from_column(art_ref a, int width) {
    return screen_safe(compress_from_text(a ? std::string(*R(a).from) : "", width));
}

art_ref first_visible_art(const subject_rec* s) {
    for (art_ref a = s->first_article; a; a = R(a).next_in_subject)
        if (article_visible(R(a))) return a;
    return 0;
}

// Lays out the page from the current start; with `draw` it is also
// written.  Fills the item table and the page counters.
void layout_page(bool draw) {
    selector().sel_item_cnt = 0;
    selector().sel_page_arts = 0;
    int line = 2;
    selector().sel_next_sp = nullptr;
    selector().sel_next_app = 0;
    // With nothing listed the counters are already zero and the next-page pointers cleared, so
    // next_page will refuse to move.
    if (!selector().sel_total_arts) {
        selector().sel_last_line = line;
        return;
    }
    if (thread_state().sel_mode == 2) {
        size_t i = selector().page_past_end ? thread_state().artptr_list.size()
                                            : app_index(thread_state().sel_page_app);
        // Each article takes one line, so the item limit alone bounds the page; sel_page_init
        // keeps that limit within the terminal's height.
        for (; i < thread_state().artptr_list.size() &&
               selector().sel_item_cnt < selector().sel_max_cnt;
             i++) {
            art_ref a = thread_state().artptr_list[i];
            if (!(R(a).flags & af_listed)) continue;
            sel_item& it = selector().sel_items[selector().sel_item_cnt];
            it = {nullptr, a, line, item_mark({nullptr, a, 0, 0})};
            if (article_visible(R(a))) selector().sel_page_arts++;
            if (draw) {
                // The cursor goes back to the article remembered in sel_last_ap if it is on this
                // page; display_page handles the case where it is not.
                display_article(a, sel_letter(selector().sel_item_cnt), it.sel);
                if (a == thread_state().sel_last_ap)
                    selector().sel_item_index = selector().sel_item_cnt;
            }
            selector().sel_item_cnt++;
            line++;
        }
        // The scan carries on from where the page stopped, so the next page starts on a listed
        // article; if none is left sel_next_app stays 0.
        for (; i < thread_state().artptr_list.size(); i++)
            if (R(thread_state().artptr_list[i]).flags & af_listed) {
                selector().sel_next_app = thread_state().artptr_list[i];
                break;
            }
        selector().sel_last_line = line;
        return;
    }
    subject_rec* s = selector().page_past_end     ? nullptr
                     : thread_state().sel_page_sp ? thread_state().sel_page_sp
                                                  : cache_state().first_subject;
    bool cut = false;
    for (; s && selector().sel_item_cnt < selector().sel_max_cnt && !cut; s = next_item(s)) {
        if (!(s->flags & sjf_listed)) continue;
        int state;
        int l = item_lines(s, &state);
        // An item with no visible articles needs no lines and gets no slot, even though it is
        // flagged as listed.
        if (!l) continue;
        // An item taller than the page is clipped and ends it. On 24 lines the clip is 19, and 2 +
        // 19 = 21 just passes the test below, so such an item fits only at the top of a page;
        // further down it is left for the next one.
        if (l > term_state().LINES - 5) {
            l = term_state().LINES - 5;
            cut = true;
        }
        if (line + l > term_state().LINES - 3) break;
        selector().sel_items[selector().sel_item_cnt] = {s, 0, line, state};
        selector().sel_page_arts += item_arts(s);
        if (draw) {
            bool lettered = false, here = false;
            each_in_item(s, [&](subject_rec* t) {
                // Tested before the visibility check, so the cursor still finds the item when the
                // remembered subject itself has no visible articles left.
                if (t == thread_state().sel_last_sp) here = true;
                if (!t->visible_count || selector().sel_term_line >= term_state().LINES - 3) return;
                // Only the first subject drawn carries the key and mark; the others of the thread
                // follow with blanks, as one key stands for the whole item.
                display_subject(t, lettered ? ' ' : sel_letter(selector().sel_item_cnt), state);
                lettered = true;
            });
            if (cut) {
                clear_line();
                fputs("      ...etc.", stdout);
                newline();
            }
            if (here) selector().sel_item_index = selector().sel_item_cnt;
        }
        selector().sel_item_cnt++;
        line += l + (cut ? 1 : 0);
    }
    // the item after the page, skipping what is not listed
    for (; s; s = next_item(s))
        if (s->flags & sjf_listed) {
            int state;
            if (item_lines(s, &state)) break;
        }
    // Either the item that did not fit or the first later one with lines to show; null when this
    // page is the last.
    selector().sel_next_sp = s;
    selector().sel_last_line = line;
}

// Lays the page out without drawing to learn how many articles it holds. This overwrites the item
// table and page counters, so the page must be laid out again after any move.
bool page_reaches_end() {
    layout_page(false);
    return selector().sel_prior_arts + selector().sel_page_arts >= selector().sel_total_arts;
}

} // namespace

// Each replaced byte becomes one blank, so the length does not change. On a UTF-8 terminal the
// bytes e2 80 94 are skipped as one character, while c2 85 falls through to the test below and
// turns into two blanks.
std::string screen_safe(std::string s) {
    for (size_t i = 0; i < s.size(); i++) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned char next = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
        // on a UTF-8 terminal a character stays whole (its later bytes may
        // be 0x80-0x9f), a C1 control in UTF-8 form excepted
        size_t n = utf8_display() ? utf8_char_len(s, i) : 0;
        if (n > 1 && !(c == 0xc2 && next < 0xa0)) {
            i += n - 1;
            continue;
        }
        unsigned char prev = i ? static_cast<unsigned char>(s[i - 1]) : 0;
        if (c == 0xc2 && next >= 0x80 && next < 0xa0) {
            s[i] = s[i + 1] = ' ';
            i++;
        } else if (c < ' ' || c == 127 || (c >= 0x80 && c < 0xa0 && prev < 0xc2))
            s[i] = ' ';
    }
    return s;
}

char sel_letter(int i) {
    return i < static_cast<int>(selector().sel_chars.size())
               ? selector().sel_chars[static_cast<size_t>(i)]
               : ' ';
}

// Yields the current letter of select_order, with 'l' for an empty order. A position beyond the
// end, as after the order was shortened or the position stepped past it, is reset to 0 here, so
// callers may advance display_mode freely.
char sel_style() {
    if (switches().select_order.empty()) return 'l';
    if (selector().display_mode >= switches().select_order.size()) selector().display_mode = 0;
    return switches().select_order[selector().display_mode];
}

void sel_goto_line(int line) {
    goto_line(selector().sel_term_line, line);
    putchar('\r');
    selector().sel_term_line = line;
}

bool set_sel_mode(int ch) {
    switch (ch) {
    case 'a':
        set_selector(2, selector().sel_artsort);
        return true;
    case 's':
        set_selector(1, selector().sel_threadsort);
        return true;
    // Lower-case t threads an unthreaded group first, while T takes the group as it is. If there
    // is still no threading, set_selector turns the request into subject mode.
    case 't':
        if (reader_state().doing_ng && !top_state().ThreadedGroup) {
            bool keep = switches().thread_always;
            top_state().ThreadedGroup = true;
            // The setting is forced on just for thread_open and then put back, so the user's own
            // choice survives.
            switches().thread_always = true;
            if (cache_state().sel_rereading) read_marks_state().firstart = active_state().absfirst;
            fputs("\nThreading the group. ", stdout);
            fflush(stdout);
            thread_open();
            switches().thread_always = keep;
            // If the cache did not get as far as the last article the threading is incomplete, so
            // the group goes back to unthreaded and the fall-through ends in subject mode.
            if (cache_state().last_cached < active_state().lastart)
                top_state().ThreadedGroup = false;
        }
        [[fallthrough]];
    case 'T':
        set_selector(0, selector().sel_threadsort);
        return true;
    default:
        return false;
    }
}

// An upper-case key means the same order reversed: 'D' sets the direction to -1 and is then read
// as 'd'. An unknown key returns false and keeps the order, but leaves the direction ascending.
bool set_sel_sort(int ch) {
    selector().sel_direction = 1;
    if (ch >= 'A' && ch <= 'Z') {
        selector().sel_direction = -1;
        ch += 'a' - 'A';
    }
    int sort;
    switch (ch) {
    case 'd':
        sort = 0;
        break;
    case 's':
        sort = 1;
        break;
    case 'a':
        sort = 2;
        break;
    case 'c':
        sort = 3;
        break;
    case 'n':
        sort = 4;
        break;
    case 'g':
        sort = 5;
        break;
    case 'x':
        sort = 6;
        break;
    default:
        selector().sel_direction = 1;
        return false;
    }
    set_selector(thread_state().sel_mode, sort);
    return true;
}

// Adjusts combinations that do not exist. Threads need a threaded group; author, number and
// SubjDate order only articles, count only subjects and threads, and a misfit becomes date. So
// mode 0 with sort 4 in an unthreaded group ends as subjects by date. Nothing is sorted here;
// init_pages must follow.
void set_selector(int mode, int sort) {
    static const char* const mode_names[] = {"threads", "subjects", "articles"};
    static const char* const sort_names[] = {"date",   "subject",  "author", "count",
                                             "number", "SubjDate", "score"};
    if (mode == 0 && !top_state().ThreadedGroup) mode = 1;
    if (mode != 2 && (sort == 2 || sort == 4 || sort == 5)) sort = 0;
    if (mode == 2 && sort == 3) sort = 0;
    thread_state().sel_mode = mode;
    selector().sel_sort = sort;
    // Articles keep their own order apart from the one threads and subjects share, so switching
    // modes brings back the order last used there.
    if (mode == 2)
        selector().sel_artsort = sort;
    else {
        selector().sel_threadmode = mode;
        selector().sel_threadsort = sort;
    }
    selector().sel_mode_string = mode_names[mode];
    selector().sel_sort_string = sort_names[sort];
}

void reset_pages() {
    thread_state().sel_page_sp = nullptr;
    thread_state().sel_page_app = 0;
    selector().page_past_end = false;
}

// Call after the mode, order, selection or visible articles change. It keeps the page near its old
// start where it can, and with fill_last pulls a short final page back so that it is full. The
// loop runs a second time only when the exclusive list turns out empty.
void init_pages(bool fill_last) {
    for (;;) {
        selector().sel_total_arts = selector().sel_prior_arts = 0;
        bool have_start = false;
        if (thread_state().sel_mode == 2) {
            art_ref old = 0;
            bool had_app = thread_state().sel_page_app != 0 && !selector().page_past_end;
            // The first visible article at or after the old start is noted before sorting, since
            // its position means something only in the old order.
            if (had_app) {
                for (size_t i = app_index(thread_state().sel_page_app);
                     i < thread_state().artptr_list.size(); i++)
                    if (article_visible(R(thread_state().artptr_list[i]))) {
                        old = thread_state().artptr_list[i];
                        break;
                    }
            }
            // Coming from a subject or thread list there is no article start yet, so the page
            // opens at the first article, in the new order, of the subject that headed the old
            // page.
            bool from_subject = !had_app && !selector().page_past_end && thread_state().sel_page_sp;
            sort_articles();
            if (from_subject) {
                while (thread_state().sel_page_sp && !thread_state().sel_page_sp->visible_count)
                    thread_state().sel_page_sp = thread_state().sel_page_sp->next;
                from_subject = thread_state().sel_page_sp != nullptr;
            }
            thread_state().sel_page_app = 0;
            for (art_ref a : thread_state().artptr_list) {
                // While rereading, whatever is not selected is flagged as deleted; the subject
                // branch does the same to subjects.
                article_rec& r = R(a);
                if (cache_state().sel_rereading && !(r.flags & thread_state().sel_mask))
                    r.flags |= af_del;
                if (!have_start && ((had_app && a == old) ||
                                    (from_subject && r.subject == thread_state().sel_page_sp))) {
                    thread_state().sel_page_app = a;
                    // The running total at this point is exactly the count of listed articles
                    // before the start. With 30 listed ahead of it, sel_prior_arts becomes 30.
                    selector().sel_prior_arts = selector().sel_total_arts;
                    have_start = true;
                }
                if (thread_state().sel_exclusive && !(r.flags & thread_state().sel_mask))
                    r.flags &= static_cast<uint16_t>(~af_listed);
                else {
                    r.flags |= af_listed;
                    selector().sel_total_arts++;
                }
            }
            // the old start no longer visible: the page starts past the end
            if (had_app && !have_start) selector().page_past_end = true;
        } else {
            // Moves the start on to a subject that still has visible articles, before sorting
            // changes its neighbours. If there is none, the last subject stands in, which the
            // at_end test below normally turns into the last page.
            if (thread_state().sel_page_sp) {
                subject_rec* s = thread_state().sel_page_sp;
                while (s && !s->visible_count)
                    s = s->next;
                thread_state().sel_page_sp = s ? s : cache_state().last_subject;
            }
            sort_subjects();
            for (subject_rec* s = cache_state().first_subject; s;) {
                if (cache_state().sel_rereading && !(s->flags & thread_state().sel_mask))
                    s->flags |= sjf_del;
                bool listed = !thread_state().sel_exclusive || (s->flags & thread_state().sel_mask);
                bool start = s == thread_state().sel_page_sp && !selector().page_past_end;
                long arts = s->visible_count;
                subject_rec* t = s->next;
                // A thread is folded into its head: the head alone carries sjf_listed, and the
                // run's articles are added up. In an exclusive list one selected subject is enough
                // to list the whole thread.
                if (thread_state().sel_mode == 0 && s->thread)
                    for (; t && t->thread == s->thread; t = t->next) {
                        t->flags &= static_cast<uint16_t>(~sjf_listed);
                        if (t->flags & thread_state().sel_mask)
                            listed = true;
                        else if (cache_state().sel_rereading)
                            t->flags |= sjf_del;
                        // A start in the middle of a thread is moved to its head, because layout
                        // takes the start as the beginning of an item.
                        if (t == thread_state().sel_page_sp && !selector().page_past_end) {
                            start = true;
                            thread_state().sel_page_sp = s;
                        }
                        arts += t->visible_count;
                    }
                if (start) {
                    selector().sel_prior_arts = selector().sel_total_arts;
                    have_start = true;
                }
                if (listed) {
                    s->flags |= sjf_listed;
                    selector().sel_total_arts += arts;
                } else
                    s->flags &= static_cast<uint16_t>(~sjf_listed);
                s = t;
            }
        }
        // An exclusive list with nothing in it is widened to the full list and everything is
        // counted again. The flag is now off, so this cannot repeat.
        if (thread_state().sel_exclusive && !selector().sel_total_arts) {
            thread_state().sel_exclusive = false;
            continue;
        }
        break;
    }
    // A start on the last subject is treated as the end, so that last_page fills the page
    // backwards instead of showing one item alone. When that subject is also the first there is
    // nothing before it, and the start stays.
    bool at_end =
        selector().page_past_end || (thread_state().sel_mode != 2 && thread_state().sel_page_sp &&
                                     thread_state().sel_page_sp == cache_state().last_subject &&
                                     thread_state().sel_page_sp != cache_state().first_subject);
    if (!selector().page_past_end && !at_end &&
        !(thread_state().sel_mode == 2 ? thread_state().sel_page_app
                                       : thread_state().sel_page_sp != nullptr)) {
        first_page();
        return;
    }
    if (at_end) {
        last_page();
        return;
    }
    // If what is left fits on the page and something precedes it, the page is rebuilt from the end
    // so no space is wasted.
    if (fill_last && selector().sel_prior_arts > 0 && page_reaches_end()) last_page();
}

// Returns whether the start really moved, so that a caller can tell if a redraw is needed. A start
// past the end counts as a move.
bool first_page() {
    selector().sel_prior_arts = 0;
    bool was_end = selector().page_past_end;
    selector().page_past_end = false;
    if (thread_state().sel_mode == 2) {
        art_ref old = thread_state().sel_page_app;
        thread_state().sel_page_app = 0;
        for (art_ref a : thread_state().artptr_list)
            if (R(a).flags & af_listed) {
                thread_state().sel_page_app = a;
                break;
            }
        return was_end || old != thread_state().sel_page_app;
    }
    subject_rec* old = thread_state().sel_page_sp;
    thread_state().sel_page_sp = cache_state().first_subject;
    while (thread_state().sel_page_sp && !(thread_state().sel_page_sp->flags & sjf_listed))
        thread_state().sel_page_sp = next_item(thread_state().sel_page_sp);
    // With nothing listed the start still points at the first subject, if there is one.
    if (!thread_state().sel_page_sp) thread_state().sel_page_sp = cache_state().first_subject;
    return was_end || old != thread_state().sel_page_sp;
}

// Uses what the last layout_page left behind: the next item becomes the start and this page's
// articles join the prior count. Returns false, changing nothing, when there is no next item.
bool next_page() {
    if (thread_state().sel_mode == 2) {
        if (!selector().sel_next_app) return false;
        thread_state().sel_page_app = selector().sel_next_app;
    } else {
        if (!selector().sel_next_sp) return false;
        thread_state().sel_page_sp = selector().sel_next_sp;
    }
    selector().sel_prior_arts += selector().sel_page_arts;
    return true;
}

// Walks back from the start, or from the end of the list when page_past_end is set, taking listed
// items until a page is full. The limits must match those in layout_page, or the new page would
// not end where the old one began. With nothing to step back to it returns false and leaves the
// position alone.
bool prev_page() {
    long arts = 0;
    int cnt = 0;
    if (thread_state().sel_mode == 2) {
        size_t i = selector().page_past_end ? thread_state().artptr_list.size()
                                            : app_index(thread_state().sel_page_app);
        art_ref start = 0;
        while (i-- > 0 && cnt < selector().sel_max_cnt) {
            art_ref a = thread_state().artptr_list[i];
            if (!(R(a).flags & af_listed)) continue;
            start = a;
            cnt++;
            if (article_visible(R(a))) arts++;
        }
        if (!start) return false;
        thread_state().sel_page_app = start;
    } else {
        subject_rec* s = selector().page_past_end     ? last_item()
                         : thread_state().sel_page_sp ? prev_item(thread_state().sel_page_sp)
                                                      : nullptr;
        subject_rec* start = nullptr;
        int lines = 2;
        for (; s && cnt < selector().sel_max_cnt; s = prev_item(s)) {
            if (!(s->flags & sjf_listed)) continue;
            int state;
            int l = item_lines(s, &state);
            if (!l) continue;
            // An overlong item counts at its clipped height: 19 of 24 lines, so 2 + 19 = 21 still
            // fits, but only as the sole item.
            l = std::min(l, term_state().LINES - 5);
            if (lines + l > term_state().LINES - 3) break;
            lines += l;
            cnt++;
            arts += item_arts(s);
            start = s;
        }
        if (!start) return false;
        thread_state().sel_page_sp = start;
    }
    selector().page_past_end = false;
    selector().sel_prior_arts = std::max(0L, selector().sel_prior_arts - arts);
    return true;
}

bool last_page() {
    art_ref old_app = thread_state().sel_page_app;
    subject_rec* old_sp = thread_state().sel_page_sp;
    bool was_end = selector().page_past_end;
    // Pretends to stand after the last item, with all articles before it, and lets prev_page step
    // back. With 50 articles and 12 on the final page the prior count goes from 50 to 38.
    selector().sel_prior_arts = selector().sel_total_arts;
    selector().page_past_end = true;
    if (!prev_page()) {
        first_page();
        return false;
    }
    return was_end || (thread_state().sel_mode == 2 ? old_app != thread_state().sel_page_app
                                                    : old_sp != thread_state().sel_page_sp);
}

int count_subject_lines(subject_rec* s, int* state) {
    // The state indexes sel_disp_char: 2 for a deleted subject, 0 for one not selected, 1 for one
    // selected throughout, 3 when some visible article in it is not selected. Deletion is tested
    // first and outweighs selection. A null pointer asks for the lines only.
    if (state) {
        if (s->flags & sjf_del)
            *state = 2;
        else if (!(s->flags & thread_state().sel_mask))
            *state = 0;
        else {
            *state = 1;
            for (art_ref a = s->first_article; a; a = R(a).next_in_subject)
                if (article_visible(R(a)) && !(R(a).flags & thread_state().sel_mask)) {
                    *state = 3;
                    break;
                }
        }
    }
    int n = s->visible_count;
    switch (sel_style()) {
    case 'l':
        return n;
    case 'm':
        // Matches the rows display_subject draws in style 'm': the first, second and last author
        // have a line each and those between go three to a row. Ten articles give 6 / 3 + 4 = 6
        // lines: three single ones and seven authors in three rows.
        return n <= 4 ? n : (n - 4) / 3 + 4;
    default:
        return n > 0 ? 1 : 0;
    }
}

// Adds up the lines of the subjects with visible articles and merges their states: equal ones
// stay, differing ones give 3, so a selected and an unselected subject together show as mixed. -1
// means no subject seen yet and ends as 0.
int count_thread_lines(subject_rec* s, int* state) {
    int lines = 0, st = -1;
    each_in_item(s, [&](subject_rec* t) {
        if (!t->visible_count) return;
        int one;
        lines += count_subject_lines(t, &one);
        st = st < 0 ? one : st == one ? st : 3;
    });
    if (state) *state = st < 0 ? 0 : st;
    return lines;
}

int item_mark(const sel_item& it) {
    int st = 0;
    if (thread_state().sel_mode == 2) {
        const article_rec& r = R(it.ap);
        // For an article the mark is built from two bits, 1 for selected and 2 for deleted, so 3
        // here means both and not a partial selection.
        return ((r.flags & thread_state().sel_mask) ? 1 : 0) + ((r.flags & af_del) ? 2 : 0);
    }
    item_lines(it.sp, &st);
    return st;
}

void display_subject(subject_rec* s, char letter, int state) {
    clear_line();
    letter_and_mark(letter, state);
    int width = std::max(term_state().COLS - 8, 32);
    int count = s->visible_count;
    art_ref first = first_visible_art(s);
    char style = sel_style();
    // Below 40 columns a fifth of the width is 7 or less, too narrow for authors, so only count
    // and subject are shown. At 80 columns the author gets 16 and the subject 72 - 16 = 56.
    if (style == 's' || term_state().COLS / 5 <= 7) {
        printf("%3d  %s", count, subj_column(s->first_article, width).c_str());
        newline();
        return;
    }
    int w = term_state().COLS / 5;
    printf("%s%3d  %s", from_column(first, w).c_str(), count,
           subj_column(s->first_article, width - w).c_str());
    newline();
    std::vector<art_ref> others;
    // The first visible article is already on the subject's line. Capping the rest at count - 1
    // keeps the output within the lines counted from visible_count.
    for (art_ref a = first ? R(first).next_in_subject : 0; a; a = R(a).next_in_subject)
        if (article_visible(R(a)) && static_cast<int>(others.size()) < count - 1)
            others.push_back(a);
    auto own_line = [&](art_ref a) {
        // Drawing stops at the same bottom limit layout_page uses, which is what cuts off an
        // overlong subject.
        if (selector().sel_term_line >= term_state().LINES - 3) return;
        clear_line();
        printf("  %s", from_column(a, w).c_str());
        newline();
    };
    if (style == 'l') {
        for (art_ref a : others)
            own_line(a);
        return;
    }
    if (others.empty()) return;
    own_line(others.front());
    if (others.size() == 1) return;
    size_t in_row = 0;
    // Covers only the authors between the second and the last; a row left unfinished is ended
    // after the loop so the last one starts on a fresh line.
    for (size_t i = 1; i + 1 < others.size(); i++) {
        if (selector().sel_term_line >= term_state().LINES - 3) return;
        if (!in_row) clear_line();
        printf("  %s      ", from_column(others[i], w).c_str());
        if (++in_row == 3) {
            newline();
            in_row = 0;
        }
    }
    if (in_row) newline();
    own_line(others.back());
}

void display_article(art_ref a, char letter, int state) {
    clear_line();
    letter_and_mark(letter, state);
    int width = std::max(term_state().COLS - 5, 32);
    subject_rec* s = R(a).subject;
    art_ref subj_first = s ? s->first_article : 0;
    if (sel_style() == 's' || term_state().COLS / 5 <= 7)
        printf("  %s", subj_column(subj_first, width).c_str());
    else {
        int w = term_state().COLS / 5;
        printf("%s  %s", from_column(a, w).c_str(), subj_column(subj_first, width - w).c_str());
    }
    newline();
}

// Draws the header and the page, then settles the cursor. Call init_pages first after a change to
// the list, as the totals and the page start are taken as they are.
void display_page() {
    for (int round = 0;; round++) {
        // Homing and overwriting avoids blanking the whole screen; each line is then cleared just
        // before it is written.
        if (switches().erase_screen && term_state().can_home) {
            home_cursor();
            tputs_str(term_state().CE);
        } else
            clear_screen();
        selector().sel_term_line = 0;
        standout_text(reader_state().ngname.c_str());
        printf("          %ld %sarticle%s", selector().sel_total_arts,
               cache_state().sel_rereading ? "read " : "",
               thread_state().article_count == 1 ? "" : "s");
        if (thread_state().sel_exclusive) printf(" out of %ld", thread_state().article_count);
        fputs(active_state().moderated.c_str(), stdout);
        newline();
        clear_line();
        if (!active_state().redirected.empty())
            printf("\t** Please start using %s **", active_state().redirected.c_str());
        newline();
        sel_page_init();
        int keep = selector().sel_item_index;
        // -1 tells whether layout_page found the remembered item. If not, the old index is used,
        // limited to the page: index 7 on a page of 5 items becomes 4, and an empty page gives 0.
        selector().sel_item_index = -1;
        layout_page(true);
        // a page whose articles were all killed gives way to the one before
        if (selector().sel_total_arts && !selector().sel_page_arts && round < 2 && prev_page()) {
            selector().sel_item_index = keep;
            continue;
        }
        if (selector().sel_item_index < 0)
            selector().sel_item_index = std::min(keep, selector().sel_item_cnt - 1);
        if (selector().sel_item_index < 0) selector().sel_item_index = 0;
        break;
    }
    // The remembered item serves one drawing only; kept longer, it would pull the cursor back on
    // later pages.
    thread_state().sel_last_ap = 0;
    thread_state().sel_last_sp = nullptr;
    selector().sel_at_end =
        selector().sel_prior_arts + selector().sel_page_arts >= selector().sel_total_arts;
    selector().sel_line =
        selector().sel_item_cnt ? selector().sel_items[selector().sel_item_index].line : 2;
}

// Compares each item's current mark with the one on screen and rewrites only those that differ. It
// then moves the cursor on to the next item, from the last back to the first.
void update_page() {
    int keep = selector().sel_item_index;
    for (int i = 0; i < selector().sel_item_cnt; i++) {
        int m = item_mark(selector().sel_items[i]);
        if (m == selector().sel_items[i].sel) continue;
        sel_goto_line(selector().sel_items[i].line);
        // output_sel takes its item from sel_item_index, so the index is borrowed during the loop
        // and restored afterwards.
        selector().sel_item_index = i;
        output_sel(m);
    }
    selector().sel_item_index = keep;
    if (selector().sel_item_cnt && ++selector().sel_item_index >= selector().sel_item_cnt)
        selector().sel_item_index = 0;
    if (selector().sel_item_cnt)
        selector().sel_line = selector().sel_items[selector().sel_item_index].line;
}

// Expects the cursor at the start of the item's line. Storing the state records what the screen
// now shows, which update_page needs to skip unchanged items.
void output_sel(int state) {
    putchar(sel_letter(selector().sel_item_index));
    putchar(sel_disp_char[state & 3]);
    selector().sel_items[selector().sel_item_index].sel = state;
}

void sel_page_init() {
    selector().sel_chars = getval("SELECTCHARS", dflt::SELECTCHARS);
    // The page limit is the smallest of the number of keys, the 64 slots of sel_items and the
    // lines available, but at least 1. On 24 lines with enough keys that is 19. Raising 64
    // requires a larger array as well.
    selector().sel_max_cnt = std::min<int>(static_cast<int>(selector().sel_chars.size()), 64);
    selector().sel_max_cnt = std::max(1, std::min(selector().sel_max_cnt, term_state().LINES - 5));
    selector().sel_line = 2;
    selector().sel_item_cnt = 0;
    selector().sel_page_arts = 0;
}

} // namespace vonk
