// Scores of the open group: two arrays over absfirst..lastart, filled
// lazily (a score is computed when first asked for, or between keys), with
// the kill threshold applied as each score is stored.
#include "score.h"

#include "artio.h"
#include "bits.h"
#include "cache.h"
#include "cmpr.h"
#include "filter.h"
#include "head.h"
#include "intrp.h"
#include "ngdata.h"
#include "nntp.h"
#include "rcstuff.h"
#include "rthread.h"
#include "ruv.h"
#include "scan.h"
#include "scorefile.h"
#include "scoresave.h"
#include "settings.h"
#include "sw.h"
#include "term.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace vonk {

// Keeps one score for each article of the open group in arrays indexed by article number minus
// absfirst. sc_init sizes the arrays, takes over saved scores, reads the score files and scores
// the newest article it can. After that, sc_score_art returns a stored score or has
// sc_score_art_basic add up the filter's part and the rules' sum, while sc_lookahead works upwards
// from sc_fill_max between keys. New scores pass through store, which applies the kill threshold
// and sets the mark that tells a real 0 from an empty slot. sc_cleanup hands the scores to the
// saved store before it empties the arrays.
static ScoreState the_scores;
ScoreState& score_state() {
    return the_scores;
}

namespace {

// What sc_score_art returns when an article has no score, and the kill threshold's value until a
// score file sets one. It is an ordinary int, so a comparison takes it for a very low score.
constexpr int unavailable = -999999;
// sf_scored is needed because the arrays are filled with 0, which is also a valid score. sf_author
// records that a from rule matched, so the s command can tell whether the newauthor value applies.
constexpr unsigned char sf_scored = 0x10, sf_author = 0x01;

// Guards the array indexing. The range test comes first so that the difference is not negative
// when cast, and the size test covers a lastart that has moved before sc_grow ran. With absfirst
// 100 and 50 slots, 149 is the last number accepted. Before set-up the arrays are empty, so no
// article passes.
bool in_group(art_num n) {
    return n >= active_state().absfirst && n <= active_state().lastart &&
           static_cast<size_t>(n - active_state().absfirst) < score_state().scoreflags.size() &&
           !(flags_of(n) & af_missing);
}

bool scored(art_num n) {
    return in_group(n) &&
           (score_state().scoreflags[static_cast<size_t>(n - active_state().absfirst)] & sf_scored);
}

// An ng that does not index toread counts as nothing unread.
long unread_count() {
    return top_state().ng >= 0 && top_state().ng < static_cast<int>(newsrc_state().toread.size())
               ? newsrc_state().toread[top_state().ng]
               : 0;
}

// Kinds below 2 are not matched against a header; sf_score skips them by the same test.
bool rules_exist() {
    for (const SfEntry& e : score_file_state().sf_entries)
        if (e.kind >= 2) return true;
    return false;
}

// The lower-cased header text a rule kind matches against.
std::string header_text(art_num n, int kind) {
    std::string v;
    // Kinds from HEAD_LAST up are headers declared in the score files, so they are searched for by
    // name in the raw header block; the lower kinds come from prefetchlines.
    if (kind >= HEAD_LAST) {
        std::string name = sf_header_name(kind);
        if (!parseheader(n)) return "";
        const std::string& h = server_state().headbuf;
        for (size_t at = 0; at < h.size();) {
            size_t nl = h.find('\n', at);
            if (nl == std::string::npos) nl = h.size();
            if (!strncasecmp(h.c_str() + at, name.c_str(), name.size())) {
                size_t c = h.find(':', at);
                if (c != std::string::npos && c < nl) {
                    c++;
                    while (c < nl && (h[c] == ' ' || h[c] == '\t'))
                        c++;
                    v = h.substr(c, nl - c);
                }
                // The first line that begins with the name ends the search, even if it gives no
                // value.
                break;
            }
            at = nl + 1;
        }
    } else if (kind > 1) {
        v = prefetchlines(n, kind, true);
    }
    // Bounds the text a rule is run against. The lower-casing that follows pairs with sf_do_line,
    // which lower-cases the rules, so matching ignores case.
    if (v.size() > 1022) v.resize(1022);
    for (char& c : v)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return v;
}

bool filter_in_use() {
    return top_state().sc_have_newsclip && score_file_state().sc_use_filter &&
           filter_state().clip_running;
}

// The article open before scoring began and where it was read; while the
// look-ahead runs it is opened again only once, at the end.
struct OpenArticle {
    art_num n = 0;
    long at = 0;
};

OpenArticle remember_open() {
    OpenArticle o;
    o.n = article_file_state().openart;
    if (o.n) {
        // The position has to be read while this article is still the open one. An n of 0 records
        // that nothing was open.
        o.at = nntp_tellart();
        nntp_finishbody(2);
    }
    return o;
}

void restore_open(const OpenArticle& o) {
    // If the same article is still open, or none was and none is, a seek is enough. Otherwise
    // whatever is open now is closed first, and a failed reopening leaves the position alone.
    if (article_file_state().openart == o.n) {
        if (o.n) nntp_seekart(o.at);
        return;
    }
    artclose();
    if (o.n && artopen(o.n)) nntp_seekart(o.at);
}

// The filter's judgement of the whole article, fetched into the article
// file; an article that cannot be fetched scores 0.
int filter_part(art_num n) {
    OpenArticle was = remember_open();
    bool got = article_file_state().openart == n;
    if (!got) {
        // artopen_full is raised for this one call and then put back, so later openings keep the
        // caller's setting.
        bool keep = article_file_state().artopen_full;
        article_file_state().artopen_full = true;
        got = artopen(n) != nullptr;
        article_file_state().artopen_full = keep;
    }
    int score = 0;
    if (got) {
        std::string path = interp_state().spool + "/" + nntp_artname();
        filter_art(path.c_str(), nullptr, reader_state().ngname.c_str(), n);
        score = filter_score_art(n);
    }
    // Inside a look-ahead the reopening is left to sc_lookahead, which does it once for the whole
    // run instead of once per article.
    if (!score_state().reopen_deferred) restore_open(was);
    return score;
}

void read_delayed_files() {
    if (!score_state().sc_sf_delay) return;
    // Cleared before the reading starts, so the files are read once however many scores are asked
    // for.
    score_state().sc_sf_delay = false;
    sf_init(reader_state().ngname);
    pause_after_file_errors();
}

void store(art_num n, int score) {
    if (!in_group(n)) return;
    size_t i = static_cast<size_t>(n - active_state().absfirst);
    // The threshold is inclusive: with -50, a score of -50 marks the article read and -49 does
    // not. Articles already read are left out so that oneless_artnum is not called for them again.
    if (score_file_state().kill_thresh_active && score <= score_file_state().kill_thresh &&
        !(flags_of(n) & af_read))
        oneless_artnum(n);
    score_state().scores[i] = score;
    score_state().scoreflags[i] |= sf_scored;
    scan_state().s_order_changed = true;
}

// Read articles count only when sc_fill_read is set, which sc_init does for a group with nothing
// unread.
bool eligible(art_num n) {
    return in_group(n) && (score_state().sc_fill_read || !(flags_of(n) & af_read));
}

// Sets scoring up when a command or a score needs it.
bool ensure_init() {
    if (!score_state().sc_initialized) {
        // sc_init returns early while sc_delay is set, so a command that needs scores has to clear
        // it first.
        score_state().sc_delay = false;
        score_state().sc_sf_force_init = true;
        sc_init(false);
    }
    // Set-up can still fail, for instance in an empty group or when no article could be scored.
    if (!score_state().sc_initialized) {
        fputs("\nScoring is not initialized, aborting command.\n", stdout);
        return false;
    }
    read_delayed_files();
    return true;
}

} // namespace

void sc_init(bool lookahead) {
    if (active_state().lastart == 0 || active_state().lastart < active_state().absfirst) return;
    // With use_runback a group without unread articles is not set up at all. Any other is scored
    // at once: the delay is dropped and the look-ahead is forced.
    if (reader_state().use_runback) {
        if (unread_count() <= 0) return;
        score_state().sc_delay = false;
        lookahead = true;
    }
    score_state().sc_sf_force_init = true;
    if (score_state().sc_delay) return;
    score_state().sc_sf_delay = false;
    int m = atoi(getval("SCOREMODE", dflt::SCOREMODE));
    // Bit 0x02 of SCOREMODE turns the progress messages on, and 0x04 is tested in sc_load_scores;
    // a mode of 6 has both. A negative mode leaves sf_verbose as it was.
    if (m >= 0) score_file_state().sf_verbose = (m & 0x02) != 0;
    if (reader_state().use_runback) score_file_state().sf_verbose = false;
    // Reset before the saved scores are loaded, so store does not hold them against the previous
    // group's threshold. sf_init sets the new one later.
    score_file_state().kill_thresh_active = false;
    score_file_state().kill_thresh = unavailable;
    // These are defaults that the savescores and newsclip commands may change, so they have to be
    // set before sf_init reads the files.
    score_file_state().sc_savescores = true;
    score_file_state().sc_use_filter = false;
    // Both ends count: articles 100 to 149 need 50 slots.
    size_t size = static_cast<size_t>(active_state().lastart - active_state().absfirst + 1);
    score_state().scores.assign(size, 0);
    score_state().scoreflags.assign(size, 0);
    score_state().filter_scores.assign(size, 0);
    // One before the first article, so the look-ahead begins at absfirst.
    score_state().sc_fill_max = active_state().absfirst - 1;
    score_state().sc_fill_read = unread_count() <= 0;
    if (score_file_state().sf_verbose && !reader_state().use_runback) {
        fputs("\nScoring articles...", stdout);
        fflush(stdout);
    }
    // Has to be set before any article is scored, because sc_score_art would otherwise call
    // sc_init again.
    score_state().sc_initialized = true;
    // A rescore must not load the saved scores, since an article that has a score is not computed
    // again by sc_score_art.
    if (!score_state().sc_rescoring) sc_load_scores();
    score_file_state().sf_score_dir = filexp(getval("SCOREDIR", dflt::SCOREDIR));
    sf_init(reader_state().ngname);
    pause_after_file_errors();
    score_state().sc_sf_force_init = false;
    art_num a = active_state().lastart;
    // Goes down from the newest article and stops at the first that has a score. One that turns
    // out to be missing while it is fetched is passed over.
    for (; a >= active_state().absfirst; a--) {
        if (!in_group(a)) continue;
        sc_score_art(a);
        if (scored(a)) break;
    }
    // Nothing could be scored, so the set-up is undone and callers find sc_initialized false.
    if (a < active_state().absfirst) {
        if (score_file_state().sf_verbose) fputs("\nNo articles available for scoring\n", stdout);
        sc_cleanup();
        return;
    }
    if (!rules_exist() && !score_file_state().sc_use_filter)
        for (a = active_state().lastart; a >= active_state().absfirst; a--)
            if (in_group(a) && !scored(a)) store(a, 0);
    bool interactive = !reader_state().use_runback;
    if (lookahead) {
        if (interactive && score_file_state().sf_verbose) {
            fputs("(press key to start reading)", stdout);
            fflush(stdout);
        }
        setspin(interactive ? 1 : 0);
        sc_lookahead(interactive);
        setspin(0);
    }
    if (score_file_state().sf_verbose && interactive) putchar('\n');
}

// Gives the stored score if there is one, and otherwise computes it, setting scoring up first when
// needed. The mark is tested again at the end because fetching the article may have shown it to be
// missing, and store then drops the score.
int sc_score_art(art_num n) {
    if (n < active_state().absfirst || n > active_state().lastart || (flags_of(n) & af_missing))
        return unavailable;
    if (!score_state().sc_initialized) {
        score_state().sc_delay = false;
        score_state().sc_sf_force_init = true;
        sc_init(false);
        if (!score_state().sc_initialized) return unavailable;
    }
    if (!scored(n)) {
        read_delayed_files();
        sc_score_art_basic(n);
    }
    return scored(n) ? score_state().scores[static_cast<size_t>(n - active_state().absfirst)]
                     : unavailable;
}

// Computes the score whether or not there is one already, which sc_rescore_arts relies on. The two
// parts are simply added: 30 from the rules and -10 from the filter store 20.
void sc_score_art_basic(art_num n) {
    if (!in_group(n)) return;
    int from_filter = filter_in_use() ? filter_part(n) : 0;
    // Fetching the article for the filter may have marked it missing, so it is tested again before
    // the arrays are written.
    if (!in_group(n)) return;
    score_state().filter_scores[static_cast<size_t>(n - active_state().absfirst)] = from_filter;
    bool keep = cache_state().untrim_cache;
    // Kept set while sf_score fetches headers through the callback, then put back to what the
    // caller had.
    cache_state().untrim_cache = true;
    bool author = false;
    int sum = sf_score([n](int kind) { return header_text(n, kind); }, &author);
    cache_state().untrim_cache = keep;
    if (author)
        score_state().scoreflags[static_cast<size_t>(n - active_state().absfirst)] |= sf_author;
    store(n, sum + from_filter);
}

// Goes through store, so a score set from outside is also held against the kill threshold and
// ignored for an article not in the group.
void sc_set_score(art_num n, int score) {
    store(n, score);
}

// Scores articles upwards from sc_fill_max. When interactive, it stops between two articles once a
// key or macro is waiting, and a later call carries on from there. With use_runback it runs to the
// end.
void sc_lookahead(bool interactive) {
    if (!score_state().sc_initialized) return;
    if (!reader_state().use_runback && (macro_pending() || input_pending())) return;
    // only the filter needs the article file
    bool outer = !score_state().reopen_deferred && filter_in_use();
    OpenArticle was;
    // The outermost run remembers the open article and sets reopen_deferred, so filter_part leaves
    // the reopening to the end of this function.
    if (outer) {
        was = remember_open();
        score_state().reopen_deferred = true;
    }
    // Jumps over the articles below firstart when read ones are not wanted: with firstart 120,
    // sc_fill_max moves from 99 to 119 and 120 is looked at next.
    if (!score_state().sc_fill_read && score_state().sc_fill_max < read_marks_state().firstart - 1)
        score_state().sc_fill_max = read_marks_state().firstart - 1;
    auto waiting = [&] {
        return !reader_state().use_runback && interactive && (input_pending() || macro_pending());
    };
    while (score_state().sc_fill_max < active_state().lastart && !waiting()) {
        art_num a = score_state().sc_fill_max + 1;
        // Skips articles that need no work. With sc_fill_max at 104 and 105 and 106 already
        // scored, it stops at 107. It also stops at lastart without testing it, hence the second
        // test before scoring.
        while (a < active_state().lastart && (scored(a) || !eligible(a)))
            a++;
        // Moved before the scoring, so an article that cannot be scored is passed instead of being
        // tried for ever.
        score_state().sc_fill_max = a;
        if (eligible(a) && !scored(a)) sc_score_art(a);
    }
    if (outer) {
        score_state().reopen_deferred = false;
        restore_open(was);
    }
}

int sc_percent_scored() {
    if (!score_state().sc_initialized) return 0;
    // Once the look-ahead has reached the end the answer is 100 without counting. Otherwise the
    // eligible articles are counted and the share is rounded down: 199 of 200 gives 99, and no
    // eligible article gives 0.
    if (score_state().sc_fill_max == active_state().lastart) return 100;
    long total = 0, done = 0;
    for (art_num a = score_state().sc_fill_read ? active_state().absfirst
                                                : read_marks_state().firstart;
         a <= active_state().lastart; a++) {
        if (!eligible(a)) continue;
        total++;
        if (scored(a)) done++;
    }
    return total ? static_cast<int>(done * 100 / total) : 0;
}

// The range needs no clipping, as sc_score_art turns away numbers outside the group.
void sc_fill_scorelist(art_num first, art_num last) {
    for (art_num a = first; a <= last; a++)
        sc_score_art(a);
}

// Computes the scores again with the rules now in memory. The score files are not read, so a rule
// added with '!' takes part; sc_rescore would lose it.
void sc_rescore_arts() {
    if (!ensure_init()) return;
    setspin(1);
    for (art_num a = active_state().absfirst; a <= active_state().lastart; a++)
        if (in_group(a)) sc_score_art_basic(a);
    setspin(0);
}

// Tears scoring down and builds it anew, score files included. sc_rescoring has to stay set during
// sc_init so that the scores sc_cleanup has just saved are not loaded again.
void sc_rescore() {
    score_state().sc_rescoring = true;
    if (score_state().sc_initialized) sc_cleanup();
    sc_init(true);
    score_state().sc_rescoring = false;
}

void sc_grow(art_num oldlast, art_num newlast) {
    (void)oldlast;
    if (!score_state().sc_initialized || newlast < active_state().absfirst) return;
    size_t size = static_cast<size_t>(newlast - active_state().absfirst + 1);
    // New slots are 0 without the sf_scored mark, so they count as unscored. Old scores keep their
    // places only as long as absfirst has not changed.
    score_state().scores.resize(size, 0);
    score_state().scoreflags.resize(size, 0);
    score_state().filter_scores.resize(size, 0);
}

void sc_cleanup() {
    if (!score_state().sc_initialized) return;
    // Saving reads the arrays, so it has to come before they are cleared.
    if (score_file_state().sc_savescores) sc_save_scores();
    bool talk = score_file_state().sf_verbose && !reader_state().use_runback;
    if (talk) {
        fputs("\nCleaning up scoring...", stdout);
        fflush(stdout);
    }
    score_state().scores.clear();
    score_state().scoreflags.clear();
    score_state().filter_scores.clear();
    // While sc_sf_delay is set the score files have not been read for this group, so there is no
    // table of its own to drop.
    if (!score_state().sc_sf_delay) sf_clean();
    score_state().sc_initialized = false;
    if (talk) fputs("Done.\n", stdout);
}

void sc_load_scores() {
    score_state().saved_counts = SavedScoreCounts();
    // Stays -1 if the group has no saved scores, which sc_save_scores tests when it reports.
    score_state().sc_save_new = -1;
    const char* mode_text = getval("SCOREMODE", dflt::SCOREMODE_SAVED);
    bool talk = (atoi(mode_text) & 0x04) != 0;
    // The saved-score file is read once per run; later groups are looked up in the lines kept in
    // memory.
    static bool have_file = false;
    if (!have_file) {
        sc_sv_getfile(filexp(getval("SAVESCOREFILE", dflt::SAVESCOREFILE)));
        have_file = true;
    }
    std::string head = "!" + reader_state().ngname;
    bool found = false;
    for (const std::string& l : saved_scores_state().sc_sv_lines)
        if (l == head) found = true;
    if (!found) return;
    if (talk) fputs(reader_state().use_runback ? "(load) " : "\nLoading scores...", stdout);
    sc_sv_load_group(
        reader_state().ngname,
        [](long a, int score) {
            art_num n = static_cast<art_num>(a);
            // Returning false refuses the saved score: the article is outside the group, missing
            // or read by now.
            if (!in_group(n) || (flags_of(n) & af_read)) return false;
            sc_set_score(n, score);
            return true;
        },
        score_state().saved_counts);
    score_state().sc_save_new = 0;
    // Counts what is still to be computed, so it has to run after the loading has set its marks.
    for (art_num a = score_state().sc_fill_read ? active_state().absfirst
                                                : read_marks_state().firstart;
         a <= active_state().lastart; a++)
        if (eligible(a) && !scored(a)) score_state().sc_save_new++;
    if (talk && !reader_state().use_runback)
        printf("(%d/%d/%ld scores loaded/used/unscored)\n", score_state().saved_counts.loaded,
               score_state().saved_counts.used, score_state().sc_save_new);
}

void sc_save_scores() {
    sc_sv_save_group(
        reader_state().ngname, read_marks_state().firstart, active_state().lastart,
        [](long a, int* score) {
            art_num n = static_cast<art_num>(a);
            // Only unread articles that have a score are handed over. scored also guards the index
            // used next.
            if (!scored(n) || (flags_of(n) & af_read)) return false;
            *score = score_state().scores[static_cast<size_t>(n - active_state().absfirst)];
            return true;
        },
        score_state().saved_counts);
    if (reader_state().use_runback) {
        if (score_state().sc_save_new < 0)
            printf("(%d saved)", score_state().saved_counts.saved);
        else
            printf("(%d saved, %ld new)", score_state().saved_counts.saved,
                   score_state().sc_save_new);
    }
}

void sc_kill_threshold(int threshold) {
    // The cheap tests come first, so no score is computed for a read or missing article. Unlike
    // store, which tests a score as it arrives, this also catches scores stored earlier.
    for (art_num a = read_marks_state().firstart; a <= active_state().lastart; a++)
        if (in_group(a) && !(flags_of(a) & af_read) && sc_score_art(a) <= threshold)
            oneless_artnum(a);
}

void sc_append(const char* line) {
    if (!ensure_init()) return;
    std::string text = line;
    if (text.empty()) {
        text = sc_easy_append();
        if (text.empty()) return;
    }
    sf_append(text.c_str());
    // A '!' rule goes straight into the table and counts at once. With other file characters the
    // line goes to a file, and the scores stay as they are until the files are read again.
    if (text[0] == '!') {
        fputs("\nRescoring articles...", stdout);
        fflush(stdout);
        sc_rescore_arts();
        fputs("Done.\n", stdout);
    }
}

void sc_score_cmd(const char* line) {
    if (!ensure_init()) return;
    std::string cmd = line;
    if (cmd.empty()) {
        cmd = sc_easy_command();
        if (cmd.empty()) return;
    }
    const char* s = cmd.c_str();
    switch (*s) {
    case '"':
        sc_append("");
        break;
    case 'e': {
        s++;
        while (*s == ' ' || *s == '\t')
            s++;
        // Without an argument the current group's own score file is edited, which is what the
        // quote character stands for in file_of.
        sf_edit_file(*s ? s : "\"");
        break;
    }
    case 'f':
        fputs("Scoring more articles...", stdout);
        fflush(stdout);
        sc_lookahead(true);
        putchar('\n');
        break;
    case 'n': {
        s++;
        while (*s == ' ' || *s == '\t')
            s++;
        bool ok = top_state().sc_have_newsclip && filter_command(s);
        fputs(ok ? "Filter command accepted.\n" : "Filter command rejected.\n", stdout);
        break;
    }
    case 'r':
        fputs("Rescoring articles...\n", stdout);
        fflush(stdout);
        sc_rescore();
        break;
    case 's': {
        if (!in_group(reader_state().art)) break;
        // Has to come before the printing, as it fills filter_scores and the author mark if the
        // article was not scored yet.
        long total = sc_score_art(reader_state().art);
        if (filter_in_use())
            printf("\nNewsClip filter score: %d\n",
                   score_state().filter_scores[static_cast<size_t>(reader_state().art -
                                                                   active_state().absfirst)]);
        bool keep = cache_state().untrim_cache;
        cache_state().untrim_cache = true;
        long file_total = 0;
        // Repeats the matching of sf_score rule by rule so that each hit can be shown with its
        // file. This total comes from the current rules while the other is the stored score, so
        // the two can differ, for example by the filter's part.
        for (size_t i = 0; i < score_file_state().sf_entries.size(); i++) {
            int kind = score_file_state().sf_entries[i].kind;
            if (kind < 2) continue;
            std::string text = header_text(reader_state().art, kind);
            if (text.empty() || !score_match(text, i)) continue;
            sf_print_match(i);
            file_total += score_file_state().sf_entries[i].value;
        }
        cache_state().untrim_cache = keep;
        if (score_file_state().newauthor_active &&
            !(score_state()
                  .scoreflags[static_cast<size_t>(reader_state().art - active_state().absfirst)] &
              sf_author)) {
            printf("newauthor %d\n", score_file_state().newauthor);
            file_total += score_file_state().newauthor;
        }
        printf("Scorefile total score: %ld\n", file_total);
        printf("Total score is %ld\n", total);
        break;
    }
    default:
        printf("Unknown scoring command |%s|\n", s);
        break;
    }
}

// Unlike ensure_init this leaves sc_delay alone, so it can return false while scoring is being put
// off.
bool sc_start() {
    if (!score_state().sc_initialized) sc_init(false);
    return score_state().sc_initialized;
}

bool sc_scored(art_num n) {
    return scored(n);
}

} // namespace vonk
