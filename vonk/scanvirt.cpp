// Virtual scan's levels, the reading of virtual-group files into them, the
// list's commands, the hotlist and the virtual commands.
#include "scanvirt.h"

#include "artio.h"
#include "bits.h"
#include "cache.h"
#include "cmpr.h"
#include "decode.h"
#include "final.h"
#include "head.h"
#include "help.h"
#include "intrp.h"
#include "macro.h"
#include "ng.h"
#include "ngdata.h"
#include "nntp.h"
#include "rcln.h"
#include "rcstuff.h"
#include "ruv.h"
#include "scan.h"
#include "scanart.h"
#include "scanfile.h"
#include "scangroup.h"
#include "scanmisc.h"
#include "score.h"
#include "term.h"
#include "url.h"
#include "util.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <strings.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace vonk {

// Builds lists of articles from several newsgroups out of command files, shows them on the scan
// screen and enters an article's group to read it. sv_main() makes a level with sv_use_file(),
// which feeds the file to do_line() line by line, and then runs sv_continue() on it. Levels stack
// in sv_contexts, the last being current, while the reading state (open group, filters,
// description) is shared by a file and its includes. An entry's number is its position in ents
// plus one, so removed entries are marked, not erased.
static VirtualScanState the_virtual_scan;
VirtualScanState& virtual_scan_state() {
    return the_virtual_scan;
}

namespace {

const char* const hotlist = "%p/hotlist.vonk";

// Bit 1 of flags is the user's mark. group indexes the level's groups, with -1 for none. A
// Message-ID excluded before it was met has a record too, with type -1, no group and number 0.
struct sv_ent_rec {
    short type = 1; // 1 article, -1 removed or excluded
    short flags = 0;
    int group = -1;
    art_num num = 0;
    int score = 0;
    rec_str msgid, vsubj, author, subject;
};

// last stays 0 until the whole group has been scanned by sv_use_group(); a nonzero value makes a
// later request for the same group return at once.
struct sv_group_rec {
    std::string name;
    art_num last = 0;
};

struct sv_context_rec {
    int context = -1;
    std::vector<sv_ent_rec> ents;
    std::vector<sv_group_rec> groups;
    // the Message-IDs of the entries (excluded ones too), viewing the
    // entries' own texts, to their entry index
    std::unordered_map<std::string_view, size_t> ids;
    std::string label, path;
    bool temp = false; // path is a fetched copy, removed with the level
    bool follow = true, e_unread = true, score_order = true, show_score = true, show_author = true,
         show_subject = true, show_groups = true, subjects_only = false;
};

std::vector<sv_context_rec> sv_contexts;

// Needs at least one level on the stack; sv_use_file() pushes its level before reading for this
// reason.
sv_context_rec& level() {
    return sv_contexts.back();
}

// Entry 0, which the scan functions use for "none", fails here, as does every number when no level
// is open.
bool valid(int e) {
    return !sv_contexts.empty() && e >= 1 && e <= static_cast<int>(level().ents.size());
}

sv_ent_rec& ent(int e) {
    return level().ents[static_cast<size_t>(e - 1)];
}

// --- reading state of a file
int cur_group = -1; // level group index of the open group
// The two limits count only while their "used" flag is set. They and f_unread are not saved around
// an include, so what an included file sets stays in force for the lines after it.
bool f_unread = true, f_minused = false, f_maxused = false;
long f_minscore = 0, f_maxscore = 0;
int scorespin = 0;
std::string cur_desc;

// A true result ends the scan over groups early, so a long file can be cut short by a key.
bool user_waiting() {
    return int_count || macro_pending() || input_pending();
}

// Groups are only appended, so an index handed out here stays right for the life of the level. A
// new name gets last 0, meaning not yet scanned.
int group_entry(const std::string& name) {
    sv_context_rec& lv = level();
    for (size_t i = 0; i < lv.groups.size(); i++)
        if (lv.groups[i].name == name) return static_cast<int>(i);
    lv.groups.push_back(sv_group_rec{name, 0});
    return static_cast<int>(lv.groups.size() - 1);
}

// Pairs with open_group(): the read marks loaded there by rc_to_bits() go back through
// bits_to_rc(). Calling it with no group open does nothing.
void close_group() {
    if (cur_group < 0) return;
    cur_group = -1;
    artclose();
    bits_to_rc();
    reader_state().in_ng = false;
}

// Asking for the group already open costs nothing. Otherwise the old one is closed first, and a
// failure leaves cur_group at -1, so the article lines that follow are ignored until a group
// opens.
bool open_group(const std::string& name) {
    int gi = group_entry(name);
    if (gi == cur_group) return true;
    close_group();
    int row = find_ng(name.c_str());
    if (row >= newsrc_state().nextrcline) {
        printf("\n(group %s not in .newsrc)\n", name.c_str());
        return false;
    }
    newsrc_line_state().sg_quiet_toread = true;
    set_toread(row);
    newsrc_line_state().sg_quiet_toread = false;
    long c = newsrc_state().toread[static_cast<size_t>(row)];
    if (c == TR_BOGUS) return false;
    if (c == TR_UNSUB) {
        printf("\n(group %s is unsubscribed).\n", name.c_str());
        return false;
    }
    // A fully read group is refused only under the unread filter; with the filter off, its read
    // articles may still be wanted.
    if (c == 0 && f_unread) {
        printf("\n(nothing unread in %s)\n", name.c_str());
        return false;
    }
    printf("\n(Opening group %s)\n", name.c_str());
    fflush(stdout);
    top_state().ng = row;
    set_ngname(name.c_str());
    if (!access_ng()) return false;
    rc_to_bits();
    sc_start();
    // Set only after every check has passed, since a cur_group of 0 or more tells the add
    // functions that article data is loaded.
    cur_group = gi;
    return true;
}

bool within_limits(int score) {
    if (f_minused && score < f_minscore) return false;
    if (f_maxused && score > f_maxscore) return false;
    return true;
}

// The cheap flag tests come first and the header lines last, so rejected articles cost little.
// False means not added: no open group, out of range, missing, read under the unread filter,
// outside the score limits, or a Message-ID already known.
bool sv_add_article(art_num n) {
    if (cur_group < 0 || n < active_state().absfirst || n > active_state().lastart) return false;
    uint16_t fl = flags_of(n);
    if (fl & af_missing) return false;
    if (f_unread && (fl & af_read)) return false;
    // One dot for each 20 articles that reach scoring, as a sign of progress.
    if (++scorespin % 20 == 0) {
        putchar('.');
        fflush(stdout);
    }
    int score = sc_score_art(n);
    if (!within_limits(score)) return false;
    std::string id = fetchlines(n, MSGID_LINE);
    sv_context_rec& lv = level();
    // An article posted to two groups is listed once, under the group read first. Excluded IDs are
    // in the map as well, so an exclusion also works on articles that come later.
    if (!id.empty() && lv.ids.count(id)) return false;
    sv_ent_rec r;
    r.msgid = rec_str(id);
    r.group = cur_group;
    r.num = n;
    r.score = score;
    if (!cur_desc.empty()) r.vsubj = rec_str(cur_desc);
    std::string subject = fetchlines(n, SUBJ_LINE);
    r.subject = rec_str(subject.empty() ? "<<no subject>>" : subject);
    r.author = rec_str(fetchlines(n, FROM_LINE));
    // The key views the text held by r.msgid, and r is then moved into ents. The map therefore
    // depends on that text keeping its address when a record moves, and msgid must not be
    // reassigned afterwards.
    if (!id.empty()) lv.ids.emplace(*r.msgid, lv.ents.size());
    lv.ents.push_back(std::move(r));
    return true;
}

// Adds the group's articles, or with add false marks those already listed as removed. Removal
// leaves last alone, so a group scanned whole is not scanned again by a later add.
void sv_use_group(const std::string& name, bool add) {
    sv_context_rec& lv = level();
    if (!add) {
        int gi = group_entry(name);
        for (sv_ent_rec& r : lv.ents)
            if (r.group == gi) r.type = -1;
        return;
    }
    // A minimum of 10 with a maximum of 5 lets no score through, so the group is noted without
    // being opened.
    if (f_minused && f_maxused && f_maxscore < f_minscore) {
        group_entry(name);
        return;
    }
    for (const sv_group_rec& g : lv.groups)
        if (g.name == name && g.last) return;
    if (!open_group(name)) return;
    int added = 0;
    // Under the unread filter the scan can start at the first unread article instead of the oldest
    // one held.
    art_num a = f_unread ? read_marks_state().firstart : active_state().absfirst;
    for (; a <= active_state().lastart && !int_count; a++)
        if (sv_add_article(a)) added++;
    // Must come before close_group(), which resets cur_group to -1. After an interrupt, a is the
    // next number not yet looked at; after a full run it lies past lastart and is brought back.
    lv.groups[static_cast<size_t>(cur_group)].last =
        a > active_state().lastart ? active_state().lastart : a;
    close_group();
    printf("(%d article%sadded)\n", added, added == 1 ? " " : "s ");
}

// Each word is matched against every group name in turn. Waiting input ends the whole call,
// including the words not yet reached.
void use_patterns(const std::string& text, bool add) {
    for (const std::string& p : scan_words(text.c_str())) {
        if (p.empty()) {
            fputs("\nvirtual scan pattern: empty regular expression\n", stdout);
            continue;
        }
        for (const std::string& g : sg_group_names()) {
            if (!scan_match(p.c_str(), g.c_str())) continue;
            sv_use_group(g, add);
            if (user_waiting()) return;
        }
    }
}

// An ID already listed has its entry marked removed; an unknown one gets a placeholder record, so
// that sv_add_article() finds it in the map and refuses the article later.
void exclude_id(const std::string& id) {
    sv_context_rec& lv = level();
    if (auto it = lv.ids.find(id); it != lv.ids.end()) {
        lv.ents[it->second].type = -1;
        return;
    }
    sv_ent_rec r;
    r.type = -1;
    r.msgid = rec_str(id);
    lv.ids.emplace(*r.msgid, lv.ents.size());
    lv.ents.push_back(std::move(r));
}

void add_by_id(const std::string& id) {
    if (cur_group < 0) return;
    std::string key = id;
    size_t at = key.find('@');
    if (at != std::string::npos)
        for (size_t i = at; i < key.size(); i++)
            key[i] = static_cast<char>(tolower(static_cast<unsigned char>(key[i])));
    for (art_num a = active_state().absfirst; a <= active_state().lastart; a++) {
        article_rec* p = article_ptr(a);
        if (!p || !p->msgid) continue;
        std::string m(*p->msgid);
        size_t ma = m.find('@');
        if (ma != std::string::npos)
            for (size_t i = ma; i < m.size(); i++)
                m[i] = static_cast<char>(tolower(static_cast<unsigned char>(m[i])));
        if (m == key) {
            sv_add_article(a);
            return;
        }
    }
}

bool interpret_name(const std::string& name, std::string& path, bool& temp);

bool sv_include_file(const std::string& path, bool delete_after, bool from_outside);

void do_line(sv_reader& rd, char* line) {
    sv_line l = rd.sv_do_line(line);
    // The description is replaced on each line, so it applies to that line's additions only; with
    // a group pattern, all articles it adds share it.
    cur_desc = l.desc;
    switch (l.kind) {
    case sv_line::add_number:
        sv_add_article(static_cast<art_num>(l.number));
        break;
    case sv_line::add_msgid:
        add_by_id(l.arg);
        break;
    case sv_line::add_groups:
        use_patterns(l.arg, true);
        break;
    case sv_line::remove_id:
        exclude_id(l.arg);
        break;
    case sv_line::remove_groups:
        use_patterns(l.arg, false);
        break;
    case sv_line::score_min:
        f_minused = !l.off;
        f_minscore = l.number;
        break;
    case sv_line::score_max:
        f_maxused = !l.off;
        f_maxscore = l.number;
        break;
    case sv_line::group:
        open_group(l.arg);
        break;
    case sv_line::include: {
        std::string p;
        bool temp = false;
        // The included file gets a reader of its own, and in_begin is put back after it. It also
        // closes the open group at its end, so number lines after an include need a new group
        // line.
        bool keep = rd.in_begin;
        // A fetched copy is deleted as soon as it has been read, unlike the level's own file. If
        // the name can't be resolved, the line is passed over.
        if (interpret_name(l.arg, p, temp)) sv_include_file(p, temp, rd.from_outside);
        rd.in_begin = keep;
        break;
    }
    case sv_line::filter_all:
        f_unread = false;
        break;
    case sv_line::filter_unread:
        f_unread = true;
        break;
    case sv_line::display_all:
        level().e_unread = false;
        break;
    case sv_line::display_unread:
        level().e_unread = true;
        break;
    case sv_line::display_author:
    case sv_line::display_noauthor:
        level().show_author = l.kind == sv_line::display_author;
        break;
    case sv_line::display_group:
    case sv_line::display_nogroup:
        level().show_groups = l.kind == sv_line::display_group;
        break;
    default:
        break;
    }
}

// Set if the top file or one of its includes had a begin line; sv_use_file() clears it before
// reading and asks it afterwards.
bool begin_found = false;

bool sv_include_file(const std::string& path, bool delete_after, bool from_outside) {
    sv_reader rd;
    rd.from_outside = from_outside;
    FILE* f = fopen(path.c_str(), "r");
    if (!f) {
        if (path == filexp(hotlist)) {
            fputs("The hotlist could not be opened", stdout);
            fputs(" (it was probably empty).\n", stdout);
        } else
            printf("Could not open file %s\n", path.c_str());
        return false;
    }
    char line[1020];
    while (fgets(line, sizeof line, f)) {
        do_line(rd, line);
        // An interrupt ends this file alone: the count is cleared, and a file that includes this
        // one reads on. Waiting input is not consumed here, so it stops the including files as
        // well.
        if (int_count) {
            int_count = 0;
            break;
        }
        if (macro_pending() || input_pending()) break;
    }
    fclose(f);
    close_group();
    if (rd.begin_found) begin_found = true;
    if (delete_after) unlink(path.c_str());
    return true;
}

// Three forms are known: "URL:" fetches to a temporary file and sets temp, which leaves its
// removal to the caller; a leading ':' is relative to the directory of the current group scan
// file; the rest goes through filexp().
bool interpret_name(const std::string& name, std::string& path, bool& temp) {
    temp = false;
    if (strncasecmp(name.c_str(), "URL:", 4) == 0) {
        path = temp_filename();
        temp = true;
        if (url_get(name.c_str() + 4, path.c_str())) return true;
        // A failed fetch may have left part of a file behind.
        unlink(path.c_str());
        return false;
    }
    if (!name.empty() && name[0] == ':') {
        std::string cur;
        if (!sg_current_file(cur) || cur.empty()) {
            fputs("\nsv_include_file: top level filename error\n", stdout);
            fputs("(:file found without group scan context)\n", stdout);
            fputs("Ignoring...\n", stdout);
            return false;
        }
        std::string dir = scan_dir_of(filexp(cur.c_str()));
        if (dir.empty()) {
            fputs("\nsv_include_file: current location has no slash\n", stdout);
            return false;
        }
        // With /a/b/top as the current file, ":x" gives /a/b/x. The root is turned into an empty
        // string first, so that the result is /x and not //x.
        path = (dir == "/" ? "" : dir) + "/" + name.substr(1);
        return true;
    }
    path = filexp(name.c_str());
    return true;
}

void read_settings(sv_context_rec& lv) {
    // The default 5 sets bits 1 and 4: follow and score order are on, and with bits 2 and 8 clear
    // both unread filters are on. f_unread decides which articles are read into the level,
    // e_unread which of them are shown.
    long m = atol(getval("SVMODE", "5"));
    lv.follow = (m & 0x01) && !getenv("SVNOFOLLOW");
    f_unread = !(m & 0x02);
    lv.score_order = m & 0x04;
    lv.e_unread = !(m & 0x08);
    // The default 15 shows score, author, subject and group; bit 16, subjects alone, is off.
    long d = atol(getval("SVDISPLAY", "15"));
    lv.show_score = d & 0x01;
    lv.show_author = d & 0x02;
    lv.show_subject = d & 0x04;
    lv.show_groups = d & 0x08;
    lv.subjects_only = d & 0x10;
}

// --------------------------------------------------------------- the list

bool was_read_group(const sv_ent_rec& r) {
    // Entries that can't be looked up count as read, which hides them in the unread view: no
    // article number, no group, a group not in .newsrc, or a negative count.
    if (r.num == 0 || r.group < 0) return true;
    int row = find_ng(level().groups[static_cast<size_t>(r.group)].name.c_str());
    if (row >= newsrc_state().nextrcline) return true;
    // A row with no first article number yet is counted by set_toread() first, as the test below
    // uses its count.
    if (!newsrc_state().abs1st[static_cast<size_t>(row)]) {
        newsrc_line_state().sg_quiet_toread = true;
        set_toread(row);
        newsrc_line_state().sg_quiet_toread = false;
    }
    if (newsrc_state().toread[static_cast<size_t>(row)] < 0) return true;
    const char* list = rc_list(row);
    while (*list == ' ')
        list++;
    if (!isdigit(static_cast<unsigned char>(*list))) return false;
    // The ranges are taken as ascending, so the search can stop early. For "1-10,15" article 12
    // lies past the first range and before the second, so it is unread.
    for (const ReadItem& it : parse_readlist(list)) {
        if (it.lo > r.num) return false;
        if (r.num <= it.hi) return true;
    }
    return false;
}

// Worked out from .newsrc at each call, so an entry leaves the unread view as soon as its article
// is marked read, with no change to the entry itself.
bool sv_eligible(int e) {
    if (!valid(e) || ent(e).type != 1) return false;
    return !level().e_unread || !was_read_group(ent(e));
}

// Higher scores come first: 20 against 5 gives -15. Equal scores, or score order switched off,
// fall back to the order of reading.
int sv_compare(int a, int b) {
    if (level().score_order && ent(a).score != ent(b).score) return ent(b).score - ent(a).score;
    return a - b;
}

// Five characters to match the status width set in sv_use_file(): '+' unread or '-' read in the
// first, 'x' for a marked entry in the fifth.
std::string sv_get_statchars(int e, int line) {
    if (line != 1) return "     ";
    if (!valid(e) || ent(e).type != 1) return "error";
    std::string s = ".....";
    s[0] = was_read_group(ent(e)) ? '-' : '+';
    if (ent(e).flags & 1) s[4] = 'x';
    return s;
}

std::string sv_get_desc(int e, int line, bool for_screen) {
    if (line != 1) return "Invalid number of lines.";
    if (!valid(e)) return "";
    const sv_ent_rec& r = ent(e);
    const sv_context_rec& lv = level();
    std::string d;
    char num[32];
    if (lv.show_score) {
        snprintf(num, sizeof num, "[%3ld] ", static_cast<long>(r.score));
        d += num;
    }
    if (lv.show_author) d += s_compress_from(r.author.c_str(), 16) + " ";
    std::string vsubj = r.vsubj.c_str(), subject = r.subject.c_str();
    if (lv.show_subject) {
        // A virtual subject from the file wins over the article's own unless subjects_only is set.
        std::string s = vsubj.empty() || lv.subjects_only ? subject : vsubj;
        if (s.empty()) s = "<No Subject>";
        // Both "Re: foo" and "Re:foo" are shown as ">foo".
        if (s.size() >= 3 && strncasecmp(s.c_str(), "re:", 3) == 0)
            s = ">" + s.substr(s.size() > 3 && s[3] == ' ' ? 4 : 3);
        d += s + " ";
    }
    if (lv.show_groups) {
        const std::string& g = r.group >= 0 ? lv.groups[static_cast<size_t>(r.group)].name : "";
        d += "<" + (g.empty() ? std::string("No group") : g) + ">";
    }
    if (!d.empty() && d.back() == ' ') d.pop_back();
    // A tab or newline would move the cursor and break the one-row layout.
    for (char& c : d)
        if (c == '\t' || c == '\n') c = ' ';
    if (for_screen && static_cast<int>(d.size()) > scan_state().s_cur.desc_cols)
        d.resize(static_cast<size_t>(scan_state().s_cur.desc_cols));
    return d;
}

void sv_refresh_top() {
    const sv_context_rec& lv = level();
    tputs_str(term_state().SO);
    char level_no[16];
    snprintf(level_no, sizeof level_no, "Virtual %2d |", static_cast<int>(sv_contexts.size()));
    std::string t = level_no;
    t += lv.e_unread ? " unread" : " unread+read";
    if (lv.subjects_only) t += " subjonly";
    if (lv.follow) t += " follow";
    s_put_cut(t + " |" + scan_title(lv.label));
    tputs_str(term_state().SE);
    tputs_str(term_state().CE);
    putchar('\n');
}

void sv_refresh_bot() {
    tputs_str(term_state().SO);
    s_put_cut(s_mail_and_place() + (level().score_order ? "(score order)" : "(arrival order)"));
    tputs_str(term_state().SE);
    tputs_str(term_state().CE);
}

// Takes the current level off and goes back to the one below, or clears sv_loop when none is left.
// The fetched copy and the context go first, because both are found through the level that is then
// popped.
void sv_cleanup() {
    if (sv_contexts.empty()) return;
    if (level().temp) unlink(level().path.c_str());
    s_delete_context(level().context);
    sv_contexts.pop_back();
    if (!sv_contexts.empty())
        s_change_context(level().context);
    else
        virtual_scan_state().sv_loop = false;
}

// Gives 0 on an empty page, which valid() turns away.
int pointed() {
    return scan_state().s_cur.bot_ent < 0
               ? 0
               : scan_state()
                     .s_cur.page_ents[static_cast<size_t>(scan_state().s_cur.ptr_page_line)]
                     .entnum;
}

// Marks on entries hidden by the unread view are passed over, so they take effect only once the
// entry is shown again.
int first_marked() {
    for (int e = s_first(); e; e = s_next(e))
        if ((ent(e).flags & 1) && sv_eligible(e)) return e;
    return 0;
}

// Changes the read marks in .newsrc, not the entry: on marks the article read, off marks it
// unread. was_read_group() then sees the change.
void junk(int e, bool on) {
    if (!valid(e) || ent(e).type != 1) return;
    const std::string& g = level().groups[static_cast<size_t>(ent(e).group)].name;
    if (on)
        addartnum(ent(e).num, g.c_str());
    else
        subartnum(ent(e).num, g.c_str());
}

// Returns what do_newsgroup() gives, or 0 when the group is not in .newsrc or is unsubscribed.
// sv_reading is set just around that call, so it must be cleared on the way out.
int sv_go_art(int e) {
    const sv_ent_rec& r = ent(e);
    const std::string& g = level().groups[static_cast<size_t>(r.group)].name;
    printf("going to group %s, art #%d\n", g.c_str(), static_cast<int>(r.num));
    int row = find_ng(g.c_str());
    if (row >= newsrc_state().nextrcline) {
        printf("\nsv_go_art(%s): attempted to go to group not in .newsrc.\n", g.c_str());
        return 0;
    }
    if (newsrc_state().toread[static_cast<size_t>(row)] == TR_UNSUB) {
        printf("\n group %s unsubscribed, ignoring article.\n", g.c_str());
        return 0;
    }
    top_state().ng = newsrc_state().current_ng = row;
    set_ngname(g.c_str());
    virtual_scan_state().sv_article = r.num;
    group_loop().s_follow_temp = false;
    group_loop().sv_reading = true;
    group_loop().sv_follow = level().follow;
    // the article's number as the group's first command goes straight to it
    std::string start = std::to_string(r.num);
    int code = do_newsgroup(start.c_str());
    group_loop().sv_reading = false;
    return code;
}

void sv_save() {
    s_save_context();
}

void sv_restore() {
    s_change_context(level().context);
    reader_state().mode = 'v';
}

void read_pointed() {
    scan_state().s_cur.refill = true;
    s_clear_bottom();
    int e = pointed();
    for (;;) {
        if (!valid(e) || ent(e).type != 1) {
            fputs("Entry pointed to has an illegal type!\n", stdout);
            return;
        }
        sv_save();
        // Reading may open further virtual levels. Those above this depth are removed on return,
        // so that level() is again the one the entry number belongs to.
        size_t depth = sv_contexts.size();
        xmouse_off();
        int code = sv_go_art(e);
        xmouse_on();
        while (sv_contexts.size() > depth)
            sv_cleanup();
        virtual_scan_state().sv_loop = true;
        sv_restore();
        scan_state().s_cur.ref_all = true;
        scan_state().s_cur.refill = true;
        // Code 4 asks for the next article: the first marked entry follows without a return to the
        // list. Other codes go back to the list.
        if (code != 4) return;
        e = first_marked();
        if (!e) return;
        // Taken off before the entry is read, or first_marked() would find it again and the loop
        // would not advance.
        ent(e).flags &= ~1;
    }
}

// In the unread view the refill drops the junked entries and marks the changed rows itself. With
// read entries shown the page stays as it was, so the new status characters need a redraw.
void redraw_unless_unread() {
    if (!level().e_unread) scan_state().s_cur.ref_all = true;
}

// The command buffer is reused for the question: the '?' takes the first place, and the answer is
// read from the second. Only a leading 'y' or 'Y' counts.
bool ask_yes(CommandLine& line, const char* prompt) {
    line.text[0] = '?';
    return s_finish_cmd(line, prompt) && (line.text[1] == 'y' || line.text[1] == 'Y');
}

// ------------------------------------------------------------------ the commands

// Space and return: the first marked entry if any, else the pointed one
int sv_read_next(CommandLine&, char, int) {
    scan_state().s_cur.refill = true;
    if (int m = first_marked()) {
        // The mark goes before reading, and the page is moved so that the entry is on its first
        // line, where s_go_top_page() puts the pointer that read_pointed() uses.
        ent(m).flags &= ~1;
        s_fillpage_forward(m);
        s_go_top_page();
    }
    read_pointed();
    return scan_stay;
}

int sv_read(CommandLine&, char, int) {
    read_pointed();
    return scan_stay;
}

int sv_quit(CommandLine&, char, int) {
    s_clear_bottom();
    return scan_ended;
}

int sv_toggle_mark(CommandLine&, char, int e) {
    // The pointer is blanked while ptr_page_line still names its old row.
    s_rub_ptr();
    if (valid(e)) ent(e).flags ^= 1;
    s_ref_status_onpage(e);
    // Unless bit 0x80 of SAMODE is set, the pointer moves on to the next entry, and from the last
    // one back to the first.
    if (!(atol(getval("SAMODE", "9")) & 0x80))
        scan_state().s_cur.ptr_page_line =
            static_cast<short>(scan_state().s_cur.ptr_page_line < scan_state().s_cur.bot_ent
                                   ? scan_state().s_cur.ptr_page_line + 1
                                   : 0);
    return scan_stay;
}

// 'y' keeps the pointed entry, the others junk it
int sv_junk_pointed(CommandLine&, char key, int e) {
    junk(e, key != 'y');
    scan_state().s_cur.refill = true;
    redraw_unless_unread();
    return scan_stay;
}

// 'D' junks the unmarked entries of the page, 'X' every unmarked one; the
// marked ones are read next
int sv_junk_unmarked(CommandLine& line, char key, int) {
    if (key == 'X' && !ask_yes(line, "Junk all unmarked articles")) {
        scan_state().s_cur.ref_all = true;
        return scan_stay;
    }
    scan_state().s_cur.refill = true;
    // The entries are gathered before the first is junked, because junking changes which entries
    // are eligible.
    std::vector<int> which;
    if (key == 'D')
        for (int i = 0; i <= scan_state().s_cur.bot_ent; i++)
            which.push_back(scan_state().s_cur.page_ents[static_cast<size_t>(i)].entnum);
    else
        for (int x = s_first(); x; x = s_next(x))
            if (sv_eligible(x)) which.push_back(x);
    for (int x : which)
        if (!(ent(x).flags & 1)) junk(x, true);
    redraw_unless_unread();
    if (!first_marked()) return scan_stay;
    *line.text = ' ';
    return sv_read_next(line, ' ', pointed());
}

// 'J' junks every marked entry, 'Y' keeps them; the marks go
int sv_junk_marked(CommandLine& line, char key, int) {
    if (key == 'J' && !ask_yes(line, "Junk all marked articles")) {
        scan_state().s_cur.ref_all = true;
        return scan_stay;
    }
    scan_state().s_cur.refill = true;
    for (int x = s_first(); x; x = s_next(x))
        if (sv_eligible(x) && (ent(x).flags & 1)) {
            junk(x, key == 'J');
            ent(x).flags &= ~1;
        }
    redraw_unless_unread();
    return scan_stay;
}

int sv_toggle_unread(CommandLine&, char, int) {
    sv_context_rec& lv = level();
    lv.e_unread = !lv.e_unread;
    scan_state().s_cur.refill = true;
    scan_state().s_cur.ref_top = true;
    // The old top entry may not belong to the new view, so the page starts again at the first
    // eligible entry.
    s_go_top_ents();
    return scan_stay;
}

// 'S' subjects alone, 'G' the group names
int sv_toggle_shown(CommandLine&, char key, int) {
    sv_context_rec& lv = level();
    if (key == 'S')
        lv.subjects_only = !lv.subjects_only;
    else
        lv.show_groups = !lv.show_groups;
    // The title line names the subjects-only state, so more than the description column changes.
    scan_state().s_cur.ref_all = true;
    return scan_stay;
}

int sv_toggle_author(CommandLine&, char, int) {
    sv_context_rec& lv = level();
    lv.show_author = !lv.show_author;
    // Only the description column depends on the author setting, so the title and status stay
    // untouched.
    scan_state().s_cur.ref_desc = 0;
    return scan_stay;
}

int sv_toggle_order(CommandLine&, char, int) {
    sv_context_rec& lv = level();
    lv.score_order = !lv.score_order;
    // The order itself is rebuilt, so the old page means nothing and is filled anew from the top;
    // the full redraw also updates the order named in the bottom line.
    s_sort();
    s_go_top_ents();
    scan_state().s_cur.ref_all = true;
    return scan_stay;
}

int sv_toggle_follow(CommandLine&, char, int) {
    sv_context_rec& lv = level();
    lv.follow = !lv.follow;
    // Keeps the reading loop's copy in step with the level; sv_go_art() sets it again before each
    // article.
    group_loop().sv_follow = lv.follow;
    scan_state().s_cur.ref_top = true;
    return scan_stay;
}

int sv_edit_level_file(CommandLine&, char, int) {
    const sv_context_rec& lv = level();
    xmouse_off();
    if (lv.path.empty())
        fputs("\nThe current virtual group did not originate from a file.\n", stdout);
    else
        scan_edit_file("group scan topic file", lv.path);
    xmouse_on();
    scan_state().s_cur.ref_all = true;
    return scan_stay;
}

// One row of the command table: each character of keys starts run, which gets the key and the
// pointed entry, 0 on an empty page.
struct SvCommand {
    const char* keys;
    int (*run)(CommandLine& line, char key, int e);
};

const SvCommand sv_commands[] = {
    {" \n\r", sv_read_next},
    {"r", sv_read},
    {"qQ", sv_quit},
    {"m", sv_toggle_mark},
    {"jk,y", sv_junk_pointed},
    {"DX", sv_junk_unmarked},
    {"JY", sv_junk_marked},
    {"U", sv_toggle_unread},
    {"SG", sv_toggle_shown},
    {"a", sv_toggle_author},
    {"o", sv_toggle_order},
    {"f", sv_toggle_follow},
    {"\005", sv_edit_level_file},
    {"\024", [](CommandLine&, char, int) -> int { return scan_stay; }},
};

int sv_docmd(CommandLine& line) {
    char c = line.key();
    int e = pointed();
    // strchr() also matches the terminating null, so without this test a null key would run the
    // first command.
    if (c)
        for (const SvCommand& k : sv_commands)
            if (strchr(k.keys, c)) return k.run(line, c, e);
    s_beep();
    return scan_stay;
}

void sv_use_file(const std::string& name, const std::string& label) {
    // The level below must save its page and pointer before the new context takes their place.
    if (!sv_contexts.empty()) s_save_context();
    sv_context_rec lv;
    lv.label = label;
    read_settings(lv);
    lv.context = s_new_context(S_VIRT);
    s_change_context(lv.context);
    s_set_geometry(5);
    // Pushed before the file is read, since the reading functions add to level().
    sv_contexts.push_back(std::move(lv));
    f_minused = f_maxused = false;
    cur_group = -1;
    begin_found = false;
    virtual_scan_state().sv_in_setup = true;
    std::string path;
    bool temp = false;
    bool have = interpret_name(name, path, temp);
    bool opened = false;
    if (have) {
        level().path = path;
        level().temp = temp;
        // a fetched copy stays with the level for editing; removed with it
        opened = sv_include_file(path, false, temp);
    }
    virtual_scan_state().sv_in_setup = false;
    // Ordered only after the whole file is read, because a late line can still exclude an early
    // entry. Removed entries and placeholders keep their numbers but never enter the order.
    for (int e = 1; e <= static_cast<int>(level().ents.size()); e++)
        if (ent(e).type == 1) s_order_add(e);
    s_sort();
    s_save_context();
    // The key that cut the reading short is thrown away, so that it does not act as a command on
    // the new list.
    if (macro_pending() || input_pending()) {
        fputs("Interrupted by user input.\n", stdout);
        fputs("Please wait one moment...\n", stdout);
        eat_typeahead();
    }
    if (opened && !begin_found) {
        fputs(name == hotlist ? "The hotlist does not contain \"begin virtual\".\n"
                              : "No begin virtual found in file.\n",
              stdout);
        get_anything();
    }
}

// Returns -4 when the level has ended and been removed, otherwise the command loop's code with the
// level kept and saved.
int sv_continue() {
    for (;;) {
        virtual_scan_state().sv_loop = true;
        sv_restore();
        scan_state().s_cur.ref_all = true;
        // A top entry that is unset or out of range would give s_fillpage() nothing to start from.
        if (scan_state().s_cur.top_ent <= 0 || !valid(scan_state().s_cur.top_ent))
            scan_state().s_cur.top_ent = s_first();
        if (s_fillpage() <= 0) {
            // When all entries have been read, the view is widened to the read ones and filled
            // once more before giving up.
            if (level().e_unread) {
                level().e_unread = false;
                if (s_fillpage() > 0) goto run;
            }
            fputs("virtual scan mode: no eligible articles.\n", stdout);
            fputs("Type the 'e' key to edit, or any other to exit.\n", stdout);
            eat_typeahead();
            {
                char k;
                getcmd(&k);
                // Editing is offered only for a level with a file. The level ends afterwards
                // either way, so the changes show when it is next entered.
                if ((k == 'e' || k == 'E') && !level().path.empty())
                    scan_edit_file("group scan topic file", level().path);
            }
            sv_cleanup();
            return -4;
        }
    run:
        int r = s_cmdloop();
        if (r == -1) {
            sv_cleanup();
            return -4;
        }
        s_save_context();
        return r;
    }
}

// True when the file can be read or has just been created. The first text switches both filters to
// unread+read, so saved articles stay visible after they have been read.
bool ensure_hotlist() {
    std::string path = filexp(hotlist);
    if (access(path.c_str(), R_OK) == 0) return true;
    makedir(path.c_str(), 1);
    if (!replace_file(path,
                      "#### Vonk hotlist file\nbegin virtual\nfilter unread+read\ndisplay "
                      "unread+read\n",
                      ".tmp")) {
        printf("\nCould not create hotlist file: %s\n", path.c_str());
        return false;
    }
    return true;
}

int sv_append(const char* text) {
    if (!strchr("%/~", *text)) {
        printf("\nBad file in virtual command: %s\n", text);
        return -1;
    }
    const char* end = text;
    while (*end && *end != ' ' && *end != '\t')
        end++;
    std::string file(text, end);
    while (*end == ' ' || *end == '\t')
        end++;
    std::string cmd = end;
    std::string path = filexp(file.c_str());
    makedir(path.c_str(), 1);
    FILE* f = fopen(path.c_str(), "a");
    if (!f) {
        printf("\nCould not open (for append) file %s\n", path.c_str());
        return -1;
    }
    std::string out;
    if (cmd == "A" || cmd == "I" || cmd == "M") {
        fputs("Enter virtual subject (RETURN for none):\n", stdout);
        CommandLine& line = command_line();
        line.text[0] = '>';
        line.text[1] = '\177';
        std::string subj;
        if (finish_command(line, true) && line.text[1]) {
            subj = line.text + 1;
            // The subject is written between double quotes, so quotes inside it would end it
            // early.
            for (char& ch : subj)
                if (ch == '"') ch = '\'';
            subj = "\"" + subj + "\" ";
        }
        // what %C, %a and %i give: the group, the number or the Message-ID
        std::string what = cmd == "A" ? std::to_string(reader_state().art)
                                      : fetchlines(reader_state().art, MSGID_LINE);
        out = "group " + reader_state().ngname + "\n" + subj + "+" + what + "\n";
    } else
        out = cmd + "\n";
    bool ok = fputs(out.c_str(), f) >= 0;
    // Buffered output may fail only when the file is closed, so both results are looked at.
    if (fclose(f) != 0 || !ok) printf("\nCould not open (for append) file %s\n", path.c_str());
    fputs(out.c_str(), stdout);
    return 0;
}

} // namespace

int sv_main(const std::string& file, const std::string& label) {
    sa_cleanup();
    if (term_state().LINES <= 4 || term_state().COLS <= 14) {
        fputs("Sorry--the screen is too small for group scan mode.\n", stdout);
        return -4;
    }
    if (s_initscreen()) return -4;
    // sv_restore() sets the mode to 'v'; the caller's mode is put back once the list is left.
    char oldmode = reader_state().mode;
    sv_use_file(file, label);
    int r = sv_continue();
    reader_state().mode = oldmode;
    return r;
}

// A '+' appends to a file and a '.' enters a virtual group, the latter from the article level
// only. Returns 0 when the command was carried out, -1 otherwise.
int sv_online(const char* command, bool from_article_level) {
    // the command line is read into the command buffer, which answers reuse
    std::string copy = command;
    const char* text = copy.c_str();
    if (*text == '+') return sv_append(text + 1);
    if (*text == '.') {
        if (!from_article_level) {
            fputs("Virtual scan mode error:\n", stdout);
            fputs("Vonk can only use virtual group files from", stdout);
            fputs("the article level.\n", stdout);
            get_anything();
            return -1;
        }
        eat_typeahead();
        std::string rest = text + 1;
        while (!rest.empty() && rest[0] == ' ')
            rest.erase(0, 1);
        if (rest.empty()) {
            // The lone '.' reads the current article itself as the command file, so the article
            // must be within range and not missing.
            if (reader_state().art < active_state().absfirst ||
                reader_state().art > active_state().lastart ||
                (flags_of(reader_state().art) & af_missing))
                return -1;
            std::string label = filexp("%s");
            artopen(reader_state().art);
            std::string path = server_state().artname[0] ? server_state().artname : "";
            artclose();
            // The present group's read marks must be written back before the virtual group loads
            // those of other groups.
            bits_to_rc();
            virtual_scan_state().sv_ng_quit_fast = true;
            sv_main(path, label);
            return 0;
        }
        // The first blank ends the file name and the rest is the title: "%p/hotlist.vonk Hotlist"
        // gives the label "Hotlist", and a name alone gives "Virtual scan".
        size_t sp = rest.find(' ');
        std::string file = rest.substr(0, sp);
        std::string label = sp == std::string::npos ? "Virtual scan" : rest.substr(sp + 1);
        if (decode_active()) decode_end();
        artclose();
        bits_to_rc();
        write_rc();
        virtual_scan_state().sv_ng_quit_fast = true;
        sv_main(file, label);
        return 0;
    }
    printf("Unknown virtual command received:\n|%s|\n", text);
    return -1;
}

// Adding to the hotlist and unknown keys bring the menu up again; '0' leaves it, and so do '!' and
// '.' at the article level.
void sv_online_menu(bool from_article_level) {
    for (;;) {
        fputs("\nVirtual scan command menu:\n", stdout);
        fputs("0) Exit.\n", stdout);
        fputs("1) Add the current article to the Hotlist.\n", stdout);
        if (from_article_level) {
            fputs("!) Enter the Hotlist now.\n", stdout);
            fputs(".) Use the current article as a virtual group.\n", stdout);
            fputs("[The '!' and '.' options will leave the current group.]\n", stdout);
        }
        switch (menu_get_char()) {
        case '0':
            return;
        case '1':
            if (ensure_hotlist()) sv_online("+%p/hotlist.vonk I", from_article_level);
            break;
        case '!':
            if (!from_article_level) break;
            sv_online(".%p/hotlist.vonk Hotlist", true);
            return;
        case '.':
            if (!from_article_level) break;
            sv_online(".", true);
            return;
        default:
            break;
        }
    }
}

bool sv_online_from_article(const char* text) {
    // Cleared first, so that a true result means this call entered a virtual group and the
    // caller's group was closed for it.
    virtual_scan_state().sv_ng_quit_fast = false;
    if (!*text)
        sv_online_menu(true);
    else
        sv_online(text, true);
    return virtual_scan_state().sv_ng_quit_fast;
}

// Must run before a virtual level is opened, as the list's eligibility, sorting, drawing and keys
// are reached through these hooks. Group scan starts virtual groups through the pointer set at the
// end.
void sv_install() {
    scan_mode_ops& ops = scan_state().s_mode_ops[S_VIRT];
    ops.eligible = sv_eligible;
    ops.compare = sv_compare;
    ops.docmd = sv_docmd;
    ops.get_statchars = sv_get_statchars;
    ops.get_desc = sv_get_desc;
    ops.refresh_top = sv_refresh_top;
    ops.refresh_bot = sv_refresh_bot;
    ops.help = help_scanvirt;
    upper.sv_in_setup = [] { return virtual_scan_state().sv_in_setup; };
    group_scan_state().sg_run_virtual = sv_main;
}

} // namespace vonk
