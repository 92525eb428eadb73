// The saved-score file: 'J'-'S' and 'A'-'I' lead digits, 'r' repeats and
// 's' skips, one '!' block per group; replaced under a temporary name.
#include "scoresave.h"

#include "common.h"
#include "intrp.h"
#include "settings.h"
#include "term.h"
#include "util.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vonk {

// Turns a group's article scores into short text lines and back, and asks the user for scoring
// commands through numbered menus. The lines of every group sit in one shared list: sc_sv_getfile
// fills it, sc_sv_load_group decodes one group's block, sc_sv_save_group replaces that block, and
// sc_sv_savefile writes the whole list out. The file has to be read before the first group is
// saved, because the write replaces it with whatever the list holds. The menus leave the list
// alone and only return text for the caller to run.
static SavedScoresState the_saved_scores;
SavedScoresState& saved_scores_state() {
    return the_saved_scores;
}

namespace {

// The first digit becomes a letter that also carries the sign, so a score needs no separator: 12
// gives "K2", -12 gives "I2" and 0 gives "J". A negative number never starts with 0, so 'J' itself
// is free for zero. The value is widened before it is negated.
std::string encode(int score) {
    std::string digits = std::to_string(score < 0 ? -static_cast<long>(score) : score);
    digits[0] = static_cast<char>(score < 0 ? 'J' - (digits[0] - '0') : 'J' + (digits[0] - '0'));
    return digits;
}

// Reads a count at p and moves p past it. With no digit there, p stays put and dflt is returned,
// which is how a bare "r" or "s" means one.
long number(const char*& p, long dflt) {
    if (!isdigit(static_cast<unsigned char>(*p))) return dflt;
    long n = 0;
    // The limit is tested before each digit is added, so the result has at most nine digits and
    // cannot overflow.
    while (isdigit(static_cast<unsigned char>(*p)) && n < 100000000)
        n = n * 10 + (*p++ - '0');
    // Digits beyond the limit are still consumed, or the caller would meet them as stray
    // characters.
    while (isdigit(static_cast<unsigned char>(*p)))
        p++;
    return n;
}

} // namespace

std::string sc_sv_make_line(long a, long lastart, const ScoreOf& score_of, SavedScoreCounts& c,
                            long* next) {
    std::string line = ".";
    int items = 0;
    bool have_prev = false;
    int prev = 0;
    // The limit is tested once per scored article, and a skip plus its score count as two items,
    // so a line can reach 51.
    for (; a <= lastart && items < 50; a++) {
        int score;
        if (!score_of(a, &score)) continue;
        // Articles without a score are written only once a later scored one turns up. A gap at the
        // end of a line therefore opens the next line, and one at the end of the group is never
        // written.
        if (a != c.last + 1) {
            long between = a - c.last - 1;
            line += between == 1 ? "s" : "s" + std::to_string(between);
            items++;
        }
        // prev is forgotten at each new line, so a line's first score is written in full. The
        // decoder also starts every line afresh and depends on this.
        if (have_prev && score == prev) {
            long end = a;
            int s2;
            // The run ends at a different score, at an article without one, or at lastart.
            while (end + 1 <= lastart && score_of(end + 1, &s2) && s2 == score)
                end++;
            long run = end - a + 1;
            line += run == 1 ? "r" : "r" + std::to_string(run);
            c.saved += static_cast<int>(run);
            c.last = end;
            // The loop's own a++ then steps to the article after the run.
            a = end;
        } else {
            line += encode(score);
            c.saved++;
            c.last = a;
            prev = score;
            have_prev = true;
        }
        items++;
    }
    *next = a;
    return line;
}

// Decodes one line, without its leading '.', starting at article a. The returned article is the
// one after the last covered, and the caller passes it to the next line.
long sc_sv_use_line(const char* p, long a, const ScoreTo& store, SavedScoreCounts& c) {
    int prev = 0;
    auto put = [&](int score) {
        c.loaded++;
        // The article number advances even when store refuses the score, or every later score on
        // the line would land on the wrong article.
        if (store(a, score)) c.used++;
        a++;
    };
    while (*p) {
        char ch = *p++;
        if ((ch >= 'J' && ch <= 'S') || (ch >= 'A' && ch <= 'I')) {
            // the lead digit in the letter, the rest as written (nine at most)
            long v = ch >= 'J' ? ch - 'J' : 'J' - ch;
            // The lead digit plus eight more fit an int; further digits are read but dropped.
            for (int d = 0; isdigit(static_cast<unsigned char>(*p)); p++)
                if (d++ < 8) v = v * 10 + (*p - '0');
            prev = static_cast<int>(ch >= 'J' ? v : -v);
            put(prev);
        } else if (ch == 'r') {
            for (long n = number(p, 1); n > 0; n--)
                put(prev);
        } else if (ch == 's') {
            a += number(p, 1);
        }
        // anything else is passed over
    }
    return a;
}

bool sc_sv_getfile(const std::string& path) {
    // Cleared before the open, so a file that cannot be opened leaves an empty list rather than
    // the previous one.
    saved_scores_state().sc_sv_lines.clear();
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return false;
    char buf[1024];
    while (fgets(buf, sizeof buf, f)) {
        size_t n = strlen(buf);
        // Only a newline is cut off. A line longer than the buffer arrives in pieces, each as its
        // own entry.
        if (n && buf[n - 1] == '\n') buf[--n] = '\0';
        saved_scores_state().sc_sv_lines.emplace_back(buf);
    }
    fclose(f);
    return true;
}

// Removes the group's header and all that follows up to the next '!' line or the end. The whole
// header must be equal, so a group whose name merely begins the same is untouched.
void sc_sv_delgroup(const std::string& group) {
    std::string head = "!" + group;
    for (size_t i = 0; i < saved_scores_state().sc_sv_lines.size(); i++) {
        if (saved_scores_state().sc_sv_lines[i] != head) continue;
        size_t j = i + 1;
        // An empty line is harmless here: index 0 of an empty string yields the null character,
        // which is not '!'.
        while (j < saved_scores_state().sc_sv_lines.size() &&
               saved_scores_state().sc_sv_lines[j][0] != '!')
            j++;
        saved_scores_state().sc_sv_lines.erase(
            saved_scores_state().sc_sv_lines.begin() + static_cast<long>(i),
            saved_scores_state().sc_sv_lines.begin() + static_cast<long>(j));
        // The indices no longer fit the list after the erase, and only the first matching block is
        // removed.
        return;
    }
}

// The counts in c are added to, not reset. store must not change the list of lines, since the line
// being decoded is read in place.
bool sc_sv_load_group(const std::string& group, const ScoreTo& store, SavedScoreCounts& c) {
    std::string head = "!" + group;
    size_t i = 0;
    while (i < saved_scores_state().sc_sv_lines.size() &&
           saved_scores_state().sc_sv_lines[i] != head)
        i++;
    if (i == saved_scores_state().sc_sv_lines.size()) return false;
    long a = 0;
    for (i++; i < saved_scores_state().sc_sv_lines.size(); i++) {
        const std::string& l = saved_scores_state().sc_sv_lines[i];
        // Blank, '#' and 'v' lines may stand inside a block; any other unknown start, such as the
        // next group's '!', ends it.
        if (l.empty() || l[0] == '#' || l[0] == 'v') continue;
        if (l[0] == ':')
            a = atol(l.c_str() + 1);
        else if (l[0] == '.')
            a = sc_sv_use_line(l.c_str() + 1, a, store, c);
        else
            break;
    }
    return true;
}

void sc_sv_save_at_exit() {
    if (saved_scores_state().scores_to_save)
        sc_sv_savefile(filexp(getval("SAVESCOREFILE", dflt::SAVESCOREFILE)));
}

void sc_sv_save_group(const std::string& group, long firstart, long lastart,
                      const ScoreOf& score_of, SavedScoreCounts& c) {
    c.saved = 0;
    // Pretending the article before firstart is covered keeps a needless skip out of the first
    // line.
    c.last = firstart - 1;
    // An empty list gets the two heading lines first. Otherwise the group's old block goes, and
    // the new one is appended at the end, so groups move to the back as they are saved.
    if (saved_scores_state().sc_sv_lines.empty()) {
        saved_scores_state().sc_sv_lines.emplace_back("#VONK saved score file.");
        saved_scores_state().sc_sv_lines.emplace_back("v1.0");
    } else {
        sc_sv_delgroup(group);
    }
    // the program's end writes what was scored
    saved_scores_state().scores_to_save = true;
    saved_scores_state().sc_sv_lines.push_back("!" + group);
    saved_scores_state().sc_sv_lines.push_back(":" + std::to_string(firstart));
    // Each call moves a forward by at least one article, so the loop ends.
    for (long a = firstart; a <= lastart;) {
        std::string line = sc_sv_make_line(a, lastart, score_of, c, &a);
        // A lone "." means no scores were left to write. A group with no scores at all still keeps
        // its '!' and ':' lines, and loading it then succeeds with nothing stored.
        if (line.size() > 1) saved_scores_state().sc_sv_lines.push_back(line);
    }
}

// Written under a temporary name, flushed to disk and renamed: a failed
// write keeps the old file.
bool sc_sv_savefile(const std::string& path) {
    // With nothing in memory the file on disk is left as it is, and this counts as success.
    if (saved_scores_state().sc_sv_lines.empty()) return true;
    std::string text;
    for (const std::string& l : saved_scores_state().sc_sv_lines)
        text += l + "\n";
    if (!replace_file(path, text, ".tmp")) {
        printf("\nWrite error in temporary save file %s.tmp\n", path.c_str());
        fputs("(keeping old saved scores)\n", stdout);
        return false;
    }
    return true;
}

namespace {

// The array must end in a null pointer, which stops the loop.
void show(const char* const* lines) {
    for (; *lines; lines++)
        fputs(*lines, stdout);
    fflush(stdout);
}

} // namespace

// Shows the menu again after help or an unknown key, until a choice returns a command or "".
std::string sc_easy_command() {
    static const char* const menu[] = {"0) Exit.\n",
                                       "1) Add something to a scorefile.\n",
                                       "2) Rescore the articles in the current newsgroup.\n",
                                       "3) Explain the current article's score.\n",
                                       "   (show the rules that matched this article)\n",
                                       "4) Edit this newsgroup's scoring rule file.\n",
                                       "5) Continue scoring unscored articles.\n",
                                       "6) Send a line to the NewsClip command procedure.\n",
                                       nullptr};
    fputs("\nScoring easy command mode.\n", stdout);
    for (;;) {
        show(menu);
        switch (menu_get_char()) {
        case '0':
            return "";
        case '1':
            return "\"";
        case '2':
            return "r";
        case '3':
            return "s";
        case '4':
            return "e";
        case '5':
            return "f";
        case '6':
            fputs("Not implemented yet.\n", stdout);
            return "";
        case 'h':
            fputs("No help available (yet).\n", stdout);
            break;
        default:
            break;
        }
    }
}

// Builds the text in steps: the file's character, a space, then either a typed line or a score and
// a target letter. Choosing 3, 1, -6 and 2 gives "\" -6 F".
std::string sc_easy_append() {
    static const char* const files[] = {"0) Exit.\n",
                                        "1) List the current scorefile abbreviations.\n",
                                        "2) Add an entry to the global scorefile.\n",
                                        "3) Add an entry to this newsgroup's scorefile.\n",
                                        "4) Add an entry to another scorefile.\n",
                                        "5) Use a temporary scoring rule.\n",
                                        nullptr};
    static const char* const kinds[] = {"What type of line do you want to add?\n",
                                        "0) Exit.\n",
                                        "1) A scoring rule line.\n",
                                        "   (for the current article's author/subject)\n",
                                        "2) A command, comment, or other kind of line.\n",
                                        "   (use this for any other kind of line)\n",
                                        "\n[Other line formats will be supported later.]\n",
                                        nullptr};
    static const char* const targets[] = {"Do you want to:\n", "0) Exit.\n",
                                          "1) Give the score to the current subject.\n",
                                          "2) Give the score to the current author.\n", nullptr};
    fputs("\nScorefile easy append mode.\n", stdout);
    std::string text;
    // A break inside the switch leaves only the switch, so the flag is what ends the loop.
    for (bool chosen = false; !chosen;) {
        show(files);
        switch (menu_get_char()) {
        case '0':
            return "";
        case '1':
            // Listing abbreviations needs no rule text, so the remaining questions are skipped.
            return "?";
        case '2':
            text = "*";
            chosen = true;
            break;
        case '3':
            text = "\"";
            chosen = true;
            break;
        case '4': {
            fputs("Type the (single character) abbreviation of the scorefile:", stdout);
            fflush(stdout);
            eat_typeahead();
            getcmd(command_line());
            printf("%c\n", *command_line().text);
            text = std::string(1, *command_line().text);
            chosen = true;
            break;
        }
        case '5':
            text = "!";
            chosen = true;
            break;
        case 'h':
            fputs("No help available (yet).\n", stdout);
            break;
        default:
            break;
        }
    }
    text += ' ';
    for (;;) {
        show(kinds);
        char c = menu_get_char();
        if (c == '0') return "";
        if (c == 'h') {
            fputs("No help available (yet).\n", stdout);
            continue;
        }
        if (c == '2') {
            fputs("Enter the line below:\n", stdout);
            fflush(stdout);
            // When no line comes back the user returns to this menu, whereas at the score prompt
            // below that abandons the whole entry.
            if (const char* line = menu_get_text()) return text + line;
            putchar('\n');
            continue;
        }
        if (c == '1') break;
    }
    for (;;) {
        fputs("Enter a score amount (like 10 or -6):", stdout);
        fflush(stdout);
        const char* line = menu_get_text();
        if (!line) return "";
        const char* p = line;
        if (*p == '+' || *p == '-') p++;
        // A digit must follow the optional sign, otherwise the amount is asked for again.
        if (isdigit(static_cast<unsigned char>(*p))) {
            // Going through atoi normalizes the input: "+10" becomes "10", and anything after the
            // digits is dropped.
            text += std::to_string(atoi(line)) + ' ';
            break;
        }
    }
    for (;;) {
        show(targets);
        switch (menu_get_char()) {
        case '0':
            return "";
        case '1':
            return text + "S";
        case '2':
            return text + "F";
        case 'h':
            fputs("No help available (yet).\n", stdout);
            break;
        default:
            break;
        }
    }
}

} // namespace vonk
