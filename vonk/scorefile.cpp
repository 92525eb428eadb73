// Score files: the rule table in reading order with begin and end markers,
// a cache of the files read, and a guard against files including themselves.
#include "scorefile.h"

#include "common.h"
#include "final.h"
#include "head.h"
#include "intrp.h"
#include "term.h"
#include "util.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vonk {

// Turns score files into one table of rules and adds up the values of those that match an
// article's headers. sf_init empties the table and reads the files from the general to the
// particular; sf_do_file puts each file's lines between a begin and an end marker, and sf_do_line
// parses a rule or passes a command to sf_do_command, which may lead back to sf_do_file. sf_score
// then asks its caller for each header's text and tries the rules with score_match. sf_append and
// sf_edit_file work on the files on disk and empty the cache, so that the next sf_init sees the
// change.
static ScoreFileState the_score_files;
ScoreFileState& score_file_state() {
    return the_score_files;
}

namespace {

// Nesting depth of the file being read, 1 for the outermost. It is stored in the markers, where
// sf_print_match uses it for the leading dots.
int sf_file_level = 0;
// Lines by path. sf_clean leaves them, so the next group does not read the global file from disk
// again; only sf_file_clear empties the cache, and until then a change on disk goes unseen.
std::map<std::string, std::vector<std::string>> sf_files; // the cache
std::set<std::string> sf_open;                            // being read now

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// A name with a slash is used as a path; any other is looked up in the score directory.
std::string cmd_fname(const std::string& name) {
    return name.find('/') != std::string::npos ? name
                                               : score_file_state().sf_score_dir + "/" + name;
}

// A score file is kept whole in the cache, so what is read of it is
// bounded: a regular file only (never a device or a FIFO), at most this many
// bytes of it.
constexpr long sf_max_bytes = 1L << 20;

// The first sf_max_bytes of f as lines; `cut` when there was more.  An
// ending signal ends the reader here as in any other wait.
std::vector<std::string> sf_read_lines(FILE* f, bool& cut) {
    std::vector<std::string> lines;
    char buf[1020];
    cut = false;
    while (fgets(buf, sizeof buf, f)) {
        fatal_poll();
        // by position, not by text: a line of NUL bytes takes room too
        if (ftell(f) > sf_max_bytes) {
            // The line that crosses the limit is not kept. A file of exactly 1048576 bytes is
            // still read whole.
            cut = true;
            break;
        }
        lines.emplace_back(buf);
    }
    return lines;
}

// Gives the cached lines, reading the file the first time. A file that cannot be opened gives null
// without a message, since sf_init tries names that need not exist, and is tried again next time.
// The pointer stays good when other files are added, as map entries do not move, but not after
// sf_file_clear.
const std::vector<std::string>* sf_open_file(const std::string& name) {
    auto it = sf_files.find(name);
    if (it != sf_files.end()) return &it->second;
    // not blocking in open() on a FIFO that nobody writes
    int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // The test is made on the open descriptor and not on the name, so what was tested is what gets
    // read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        printf("Score file %s is not a regular file: not read.\n", name.c_str());
        note_file_error();
        return nullptr;
    }
    FILE* f = fdopen(fd, "r");
    if (!f) {
        // Once fdopen succeeds, fclose closes the descriptor as well; only on this path does it
        // have to be closed by hand.
        close(fd);
        return nullptr;
    }
    bool cut;
    std::vector<std::string> lines = sf_read_lines(f, cut);
    fclose(f);
    if (cut) {
        printf("Score file %s is longer than %ld KB: the rest is not read.\n", name.c_str(),
               sf_max_bytes / 1024);
        note_file_error();
    }
    // A shortened file is cached like any other, so the message about its length is not repeated
    // until the cache is emptied.
    return &sf_files.emplace(name, std::move(lines)).first->second;
}

// A signed decimal at p; false when there is none.
bool read_number(const char*& p, int* v) {
    // Works on a copy so that p stays put on failure; a sign without a digit after it is no
    // number. From "-25 from:" it takes -25 and leaves p at the blank before "from:".
    const char* q = p;
    if (*q == '+' || *q == '-') q++;
    if (!isdigit(static_cast<unsigned char>(*q))) return false;
    *v = atoi(p);
    p = q;
    while (isdigit(static_cast<unsigned char>(*p)))
        p++;
    return true;
}

// After the command word: blanks, tabs or '=', then the argument.
const char* arg_after(const char* line, size_t word) {
    // word is the length of the command word. For "killthreshold = -50" and 13 the result points
    // at "-50"; with no argument it points at the closing NUL.
    const char* p = line + word;
    while (*p == ' ' || *p == '\t' || *p == '=')
        p++;
    return p;
}

// Gives an empty string when nothing is left, which the callers use to detect a missing argument.
std::string word_at(const char* p) {
    const char* e = p;
    while (*e && *e != ' ' && *e != '\t')
        e++;
    return std::string(p, e);
}

} // namespace

// For rec.arts.books this gives global, rec, rec.arts and rec.arts.books. The order matters: a
// later file's killthreshold or newauthor replaces an earlier one, and exclude can only remove a
// file already read.
std::vector<std::string> sf_file_names(const std::string& group) {
    std::vector<std::string> names{"global"};
    for (size_t dot = group.find('.'); dot != std::string::npos; dot = group.find('.', dot + 1))
        names.push_back(group.substr(0, dot));
    names.push_back(group);
    return names;
}

void sf_file_clear() {
    // Any pointer got from sf_open_file is dead after this.
    sf_files.clear();
}

// The position found becomes part of a rule's kind, and sf_header_name turns it back into the
// name. Names are stored in lower case, so the lookup ignores case.
int sf_check_extra_headers(const std::string& name) {
    std::string l = lower(name);
    for (size_t i = 0; i < score_file_state().sf_extra_headers.size(); i++)
        if (score_file_state().sf_extra_headers[i] == l) return static_cast<int>(i);
    return -1;
}

void sf_add_extra_header(const std::string& name) {
    std::string with_colon = name + ":";
    // Headers that set_line_type already knows have a kind of their own and need no entry here.
    if (set_line_type(with_colon.c_str(), with_colon.c_str() + name.size()) > SOME_LINE) return;
    if (sf_check_extra_headers(name) >= 0) return;
    // Entries are only added at the end, because rules already in the table refer to them by
    // position.
    score_file_state().sf_extra_headers.push_back(lower(name));
}

// Returns 0 when the file was read, even if some of its lines were bad, and -1 when it could not
// be opened or is being read further up. Reading one file twice in succession is allowed, as its
// name leaves sf_open at the end.
int sf_do_file(const std::string& name) {
    // A file already being read is not included again.
    if (sf_open.count(name)) {
        printf("Score file %s includes itself: not read again.\n", name.c_str());
        note_file_error();
        return -1;
    }
    const std::vector<std::string>* lines = sf_open_file(name);
    if (!lines) return -1;
    sf_open.insert(name);
    sf_file_level++;
    if (score_file_state().sf_verbose)
        printf("%sScore file: %s\n", std::string(sf_file_level - 1, '.').c_str(), name.c_str());
    // Both markers carry the same name and level. sf_exclude_file finds a file's rules by this
    // pair, and sf_print_match works out from it which file a rule came from.
    score_file_state().sf_entries.push_back({SF_BEGIN, sf_file_level, name, "", false, nullptr, 0});
    std::vector<std::string> copy = *lines; // an include may grow the cache
    for (const std::string& l : copy)
        if (!sf_do_line(l.c_str(), false)) note_file_error();
    score_file_state().sf_entries.push_back({SF_END, sf_file_level, name, "", false, nullptr, 0});
    sf_file_level--;
    sf_open.erase(name);
    return 0;
}

// With check set the line is only parsed: errors are still printed, but neither the table nor any
// setting changes. False means the command was bad.
bool sf_do_command(const char* line, bool check) {
    auto is = [&](const char* w) { return !strncmp(line, w, strlen(w)); };
    int v;
    if (is("killthreshold")) {
        const char* p = arg_after(line, 13);
        if (!read_number(p, &v)) {
            printf("\nBad killthreshold: %s", line);
            return false;
        }
        // Stored as an entry and not applied here. sf_init looks for it when all files are read,
        // so the last one wins, and excluding a file takes its threshold away too.
        if (!check)
            score_file_state().sf_entries.push_back({SF_KILLTHRESH, v, "", "", false, nullptr, 0});
    } else if (is("savescores")) {
        std::string w = word_at(arg_after(line, 10));
        if (w.empty()) {
            printf("Bad savescores command: |%s|\n", line);
            return false;
        }
        // Any word but off turns saving on. This takes effect at once, so excluding the file later
        // does not undo it.
        if (!check) score_file_state().sc_savescores = w != "off";
    } else if (is("newauthor")) {
        const char* p = arg_after(line, 9);
        if (!read_number(p, &v)) {
            printf("\nBad newauthor: %s", line);
            return false;
        }
        if (!check)
            score_file_state().sf_entries.push_back({SF_NEWAUTHOR, v, "", "", false, nullptr, 0});
    } else if (is("include") || is("exclude")) {
        bool inc = is("include");
        const char* p = line + 7;
        // Steps over one separator of any sort, so "include=name" works like "include name"; the
        // test keeps p from passing the end of a bare "include".
        if (*p) p++;
        while (*p == ' ' || *p == '\t')
            p++;
        std::string name = word_at(p);
        if (name.empty()) {
            printf(inc ? "Bad include command (missing filename)\n"
                       : "Bad exclude command (missing filename)\n");
            return false;
        }
        // A check does not look whether the named file exists.
        if (check) return true;
        if (inc)
            sf_do_file(cmd_fname(name));
        else
            sf_exclude_file(cmd_fname(name));
    } else if (is("header")) {
        const char* p = line + 6;
        if (*p) p++;
        while (*p == ' ' || *p == '\t')
            p++;
        const char* colon = strchr(p, ':');
        if (!colon) {
            printf("\nBad header command (missing :)\n%s\n", line);
            return false;
        }
        // Has to be read before the rules that use the header, since sf_do_line looks the name up
        // while parsing.
        if (!check) sf_add_extra_header(std::string(p, colon));
    } else if (is("file")) {
        const char* p = line + 4;
        while (*p == ' ' || *p == '\t')
            p++;
        // Taken as unsigned because it indexes sf_abbr, and a negative char would fall outside.
        // "file m myscores" makes m stand for myscores.
        unsigned char abbr = static_cast<unsigned char>(*p);
        if (abbr) p++;
        while (*p == ' ' || *p == '\t')
            p++;
        std::string name = word_at(p);
        if (!abbr || name.empty()) {
            fputs("Bad file command (missing parameters)\n", stdout);
            return false;
        }
        if (!check) score_file_state().sf_abbr[abbr] = name;
    } else if (is("newsclip")) {
        std::string w = word_at(arg_after(line, 8));
        if (w.empty()) {
            fputs("Bad newsclip command (missing on/off)\n", stdout);
            return false;
        }
        if (w != "on" && w != "off") {
            printf("Bad newsclip command: |%s|\n", line);
            return false;
        }
        if (!check) score_file_state().sc_use_filter = w == "on";
    } else {
        printf("Unknown command: |%s|\n", line);
        return false;
    }
    return true;
}

// Handles one line: blank and comment lines are accepted, a letter in the first column starts a
// command, and the rest has to be a rule of the form score, optional word pattern, header name
// with colon, text. With check set nothing is added. False means the line was bad, and the reason
// has been printed.
bool sf_do_line(const char* text, bool check) {
    std::string owned = text;
    if (!owned.empty() && owned.back() == '\n') owned.pop_back();
    const char* line = owned.c_str();
    if (!*line || *line == '#') return true;
    if (isalpha(static_cast<unsigned char>(*line))) return sf_do_command(line, check);
    while (*line == ' ' || *line == '\t')
        line++;
    if (!*line || *line == '#') return true;
    // The whole rule is lower-cased, pattern included, to match the lower-cased header text.
    std::string l = lower(line);
    const char* p = l.c_str();
    int score;
    if (!read_number(p, &score)) {
        printf("\nBad scorefile line:\n|%s|\n", l.c_str());
        return false;
    }
    while (isdigit(static_cast<unsigned char>(*p)) || *p == ' ' || *p == '\t' || *p == '+' ||
           *p == '-')
        p++;
    bool regex = false;
    std::string word;
    // Reads words up to the one ending in a colon. In "10 pattern subject: ^re" the first word
    // sets regex and "subject:" ends the loop. At the end of the line the word is empty, which
    // counts as an unknown key, so the loop cannot run on.
    for (;;) {
        word = word_at(p);
        if (!word.empty() && word.back() == ':') break;
        if (word != "pattern") {
            printf("Scorefile freeform: unknown key: |%s|\n", word.c_str());
            printf("Scorefile entry error error (freeform parse).  ");
            printf("Line was:\n|%s|\n", l.c_str());
            return false;
        }
        regex = true;
        p += word.size();
        while (*p == ' ' || *p == '\t')
            p++;
    }
    std::string name = word.substr(0, word.size() - 1);
    int kind = set_line_type(word.c_str(), word.c_str() + name.size());
    // Not a header that set_line_type knows, so an earlier header command must have declared it.
    if (kind <= SOME_LINE) {
        int extra = sf_check_extra_headers(name);
        if (extra < 0) {
            printf("Unknown score header type.  Line follows:\n|%s|\n", l.c_str());
            return false;
        }
        kind = 40 + extra;
    }
    p += word.size();
    while (*p == ' ' || *p == '\t')
        p++;
    if (!*p) {
        printf("Empty score pattern.  Line follows:\n|%s|\n", l.c_str());
        return false;
    }
    // A check ends here, before the pattern is compiled, so a bad regular expression is reported
    // only when the rule is really added.
    if (check) return true;
    SfEntry e{kind, score, p, "", false, nullptr, static_cast<unsigned char>(regex)};
    if (regex) {
        // Entries are copied, so the compiled pattern is shared between the copies; the last one
        // to go runs free_compex before the object itself is deleted.
        auto c = std::shared_ptr<COMPEX>(new COMPEX, [](COMPEX* x) {
            free_compex(x);
            delete x;
        });
        init_compex(c.get());
        if (const char* err = compile(c.get(), p, true, true)) {
            printf("Bad pattern : |%s|\n", p);
            printf("Compex returns: |%s|\n", err);
            // The rule stays in the table without a compiled pattern, and score_match treats it as
            // matching nothing.
            score_file_state().sf_entries.push_back(e);
            return false;
        }
        e.compiled = c;
    } else if (kind == FROM_LINE) {
        // In a plain from rule the first '*' splits the text: "news*admin" needs "news" and,
        // somewhere after it, "admin". A further '*' is an ordinary character, as it is in plain
        // rules for other headers. The second part has to be copied before the text is cut.
        size_t star = e.text.find('*');
        if (star != std::string::npos) {
            e.text2 = e.text.substr(star + 1);
            e.has_text2 = true;
            e.text.erase(star);
        }
    }
    score_file_state().sf_entries.push_back(std::move(e));
    return true;
}

void sf_exclude_file(const std::string& name) {
    // Names are compared as full paths, so the name has to be formed just as it was for the
    // include.
    auto begin =
        std::find_if(score_file_state().sf_entries.begin(), score_file_state().sf_entries.end(),
                     [&](const SfEntry& e) { return e.kind == SF_BEGIN && e.text == name; });
    if (begin == score_file_state().sf_entries.end()) {
        printf("Exclude: file |%s| was not included\n", name.c_str());
        return;
    }
    // The first end marker with this name belongs to the begin marker found, because a file cannot
    // be nested in itself. Files it included lie between the two and are removed with it.
    auto end = std::find_if(begin, score_file_state().sf_entries.end(),
                            [&](const SfEntry& e) { return e.kind == SF_END && e.text == name; });
    // No end marker yet means the file is still being read: it tries to exclude itself or a file
    // that includes it.
    if (end == score_file_state().sf_entries.end()) {
        printf("Exclude: file |%s| is incomplete at exclusion command\n", name.c_str());
        return;
    }
    score_file_state().sf_entries.erase(begin, end + 1);
    if (score_file_state().sf_verbose) printf("Excluded file: %s\n", name.c_str());
}

// Rules and extra headers are dropped together, as a rule's kind depends on the position of its
// header in that list. The cached file lines stay.
void sf_clean() {
    score_file_state().sf_entries.clear();
    score_file_state().sf_extra_headers.clear();
    for (std::string& a : score_file_state().sf_abbr)
        a.clear();
}

// Expects sf_score_dir to be set. Files that do not exist are simply passed over.
void sf_init(const std::string& group) {
    sf_clean();
    if (score_file_state().sf_verbose) fputs("\nReading score files...\n", stdout);
    for (const std::string& n : sf_file_names(group))
        sf_do_file(score_file_state().sf_score_dir + "/" + n);
    // Cleared first so that the previous group's values do not linger. The loop then lets the last
    // entry win: -100 in the global file and -50 in the group's own give -50.
    score_file_state().kill_thresh_active = score_file_state().newauthor_active = false;
    for (const SfEntry& e : score_file_state().sf_entries) {
        if (e.kind == SF_KILLTHRESH)
            score_file_state().kill_thresh_active = true, score_file_state().kill_thresh = e.value;
        if (e.kind == SF_NEWAUTHOR)
            score_file_state().newauthor_active = true, score_file_state().newauthor = e.value;
    }
    if (score_file_state().sf_verbose && score_file_state().kill_thresh_active)
        printf("killthreshold %d\n", score_file_state().kill_thresh);
    if (score_file_state().sf_verbose && score_file_state().newauthor_active)
        printf("newauthor %d\n", score_file_state().newauthor);
}

// Expects text in lower case, like the rules. Bit 1 of options marks a regular expression, which
// is run on a copy because execute is handed a writable buffer.
bool score_match(const std::string& text, size_t i) {
    const SfEntry& e = score_file_state().sf_entries[i];
    if (e.options & 1) {
        if (!e.compiled) return false;
        std::string copy = text;
        return execute(e.compiled.get(), copy.data()) != nullptr;
    }
    size_t at = text.find(e.text);
    if (at == std::string::npos) return false;
    // The second part is looked for only behind the first, without overlap: "ab*bc" does not match
    // "abc". Trying the first place where the first part occurs is enough, as it leaves the most
    // text to search.
    return !e.has_text2 || text.find(e.text2, at + e.text.size()) != std::string::npos;
}

// Works header by header, so each text is asked for once however many rules use it. All matching
// rules count: two subject rules worth 10 and 5, no matching from rule and a newauthor of 3 give
// 18.
int sf_score(const HeaderText& header, bool* author_known) {
    int sum = 0;
    bool from_matched = false;
    std::set<int> done;
    for (size_t i = 0; i < score_file_state().sf_entries.size(); i++) {
        int kind = score_file_state().sf_entries[i].kind;
        if (kind < 2 || done.count(kind)) continue;
        // Noted before the text is tested, so an absent header is not asked for again at the next
        // rule of its kind.
        done.insert(kind);
        std::string text = header(kind);
        if (text.empty()) continue;
        // Starting at i misses nothing, because i is the first entry of this kind.
        for (size_t j = i; j < score_file_state().sf_entries.size(); j++) {
            if (score_file_state().sf_entries[j].kind != kind || !score_match(text, j)) continue;
            sum += score_file_state().sf_entries[j].value;
            if (kind == FROM_LINE) from_matched = true;
        }
    }
    if (author_known) *author_known = from_matched;
    if (score_file_state().newauthor_active && !from_matched) sum += score_file_state().newauthor;
    return sum;
}

// Turns a rule's kind back into a header name; a kind that stands for no header gives an empty
// string.
std::string sf_header_name(int kind) {
    if (kind >= HEAD_LAST) {
        size_t x = static_cast<size_t>(kind - HEAD_LAST);
        return x < score_file_state().sf_extra_headers.size()
                   ? score_file_state().sf_extra_headers[x]
                   : std::string();
    }
    return kind > 1 && kind < HEAD_LAST ? htype[kind].name : "";
}

void sf_print_match(size_t i) {
    int depth = 0;
    // Counts down from i to 0. The decrement sits in the test because j is unsigned and could not
    // go below 0.
    for (size_t j = i + 1; j-- > 0;) {
        const SfEntry& e = score_file_state().sf_entries[j];
        if (e.kind == SF_END) {
            depth++;
        } else if (e.kind == SF_BEGIN) {
            // This file was closed before the rule, so it does not contain it. With begin a, begin
            // b, end b and then the rule, b is skipped and only a is printed. Nested files come
            // out innermost first.
            if (depth > 0) {
                depth--;
                continue;
            }
            // The level is 1 for an outermost file, so a file at level 3 gets two dots.
            for (int d = 1; d < e.value; d++)
                putchar('.');
            printf("From file: %s\n", e.text.c_str());
        }
    }
    const SfEntry& e = score_file_state().sf_entries[i];
    printf("%d %s%s: %s", e.value, (e.options & 1) ? "pattern " : "",
           sf_header_name(e.kind).c_str(), e.text.c_str());
    if (e.has_text2) printf("*%s", e.text2.c_str());
    putchar('\n');
}

// The file a file character stands for ("" for an unknown abbreviation).
static std::string file_of(char c) {
    // The quote and the star are fixed and tested first, so a file command cannot give them
    // another meaning here.
    if (c == '"') return score_file_state().sf_score_dir + "/" + reader_state().ngname;
    if (c == '*') return score_file_state().sf_score_dir + "/global";
    const std::string& a = score_file_state().sf_abbr[static_cast<unsigned char>(c)];
    return a.empty() ? a : cmd_fname(a);
}

std::string sf_missing_score(const std::string& line) {
    fputs("Possibly missing score.\nType a score now or delete the colon to abort this entry:\n",
          stdout);
    fflush(stdout);
    command_line().text[0] = ':';
    command_line().text[1] = '\177';
    // The line starts out with a colon for the user to type behind; cancelling or deleting it
    // gives an empty result, which sf_append takes as an abort. Typing 10 for "subject: test"
    // gives "10 subject: test".
    if (!finish_command(command_line(), true) || command_line().text[0] != ':') return "";
    return std::string(command_line().text + 1) + " " + line;
}

void sf_append(const char* text) {
    // The first character says where the rule goes: '?' only lists the abbreviations, '!' adds to
    // the table in memory, and the others name a file through file_of. The rest of the text is the
    // rule.
    char filechar = *text;
    if (filechar == '?') {
        fputs("List of abbreviation/file pairs\n", stdout);
        for (int c = 0; c < 256; c++)
            if (!score_file_state().sf_abbr[c].empty())
                printf("%c %s\n", c, score_file_state().sf_abbr[c].c_str());
        fputs("\" [The current newsgroup's score file]\n", stdout);
        fputs("* [The global score file]\n", stdout);
        return;
    }
    const char* s = text + 1;
    while (*s == ' ' || *s == '\t')
        s++;
    std::string line = s;
    if (line.empty()) return;
    // A line that starts like neither a score nor a comment may still be a command. If it does not
    // pass as one, the score is taken to be missing and asked for.
    if (!strchr("0123456789+-:!#", line[0]) && !sf_do_line(line.c_str(), true)) {
        line = sf_missing_score(line);
        if (line.empty()) {
            fputs("Score entry aborted.\n", stdout);
            return;
        }
    }
    // a score and one letter: F the author, S the subject of this article
    const char* p = line.c_str();
    if (*p == '+' || *p == '-') p++;
    const char* digits = p;
    while (isdigit(static_cast<unsigned char>(*p)))
        p++;
    const char* q = p;
    while (*q == ' ' || *q == '\t')
        q++;
    // True for a number followed by exactly one character, as in "10 F" or "-5S". F and S are
    // expanded into a full rule; any other single character is refused.
    if (p > digits && *q && !q[1]) {
        std::string score(line.c_str(), p);
        if (*q == 'F') {
            char from[1024];
            interp(from, sizeof from, "%Y");
            line = score + " from: " + from;
        } else if (*q == 'S') {
            std::string subj = fetchlines(reader_state().art, SUBJ_LINE);
            // One leading "Re: " is dropped so that the rule matches the first article of a thread
            // as well as the replies.
            if (!strncasecmp(subj.c_str(), "Re: ", 4)) subj.erase(0, 4);
            if (subj.empty()) {
                fputs("No subject: score entry aborted.\n", stdout);
                return;
            }
            if (subj.size() > 900) subj.resize(900);
            line = score + " subject: " + subj;
        } else {
            printf("\nBad scorefile line: |%s| (not added)\n", line.c_str());
            return;
        }
        printf("%s\n", line.c_str());
    }
    if (filechar == '!') {
        if (!sf_do_line(line.c_str(), false)) fputs("Bad score line (ignored)\n", stdout);
        return;
    }
    // Checked before the file is touched, so a line that does not parse is not written.
    if (!sf_do_line(line.c_str(), true)) {
        fputs("Bad score line (ignored)\n", stdout);
        return;
    }
    std::string fname = file_of(filechar);
    if (fname.empty()) {
        printf("\nBad file abbreviation: %c\n", filechar);
        return;
    }
    fname = filexp(fname.c_str());
    makedir(fname.c_str(), 1);
    // The cache may hold the old contents. The table in memory is not changed here; the new line
    // counts when the files are next read.
    sf_file_clear();
    FILE* f = fopen(fname.c_str(), "a");
    bool ok = f && fprintf(f, "%s\n", line.c_str()) > 0;
    // Buffered text may only reach the disk on closing, so a failure here counts as a failed
    // write.
    if (f && fclose(f) != 0) ok = false;
    if (!ok) printf("\nCould not open (for append) file %s\n", fname.c_str());
}

void sf_edit_file(const char* arg) {
    if (!arg || !*arg) return;
    std::string fname;
    // A single character is an abbreviation, anything longer a file name.
    if (arg[1]) {
        fname = cmd_fname(arg);
    } else {
        fname = file_of(*arg);
        if (fname.empty()) {
            printf("\nBad file abbreviation: %c\n", *arg);
            return;
        }
    }
    fname = filexp(fname.c_str());
    // Done before the terminal mode is changed, so this return needs no restoring.
    if (makedir(fname.c_str(), 1) != 0) {
        printf("Can't make %s\n", fname.c_str());
        return;
    }
    const char* ed = getenv("VISUAL");
    if (!ed || !*ed) ed = getenv("EDITOR");
    // Only the file name is quoted. The editor setting goes to the shell as it is, so it may carry
    // arguments.
    std::string cmd = std::string(ed && *ed ? ed : "/usr/bin/vi") + " " + shell_quote(fname);
    printf("\nEditing score file %s:\n%s\n", fname.c_str(), cmd.c_str());
    fflush(stdout);
    // Puts the terminal back in its normal mode for the editor; noecho_cbreak at the end undoes
    // this whether or not the editor ran.
    resetty();
    char where[4096];
    bool back = getcwd(where, sizeof where) != nullptr;
    // Keeps the trailing slash: "/a/b/global" gives "/a/b/". Without a slash, npos + 1 wraps to 0
    // and dir is empty, which stands for the current directory below.
    std::string dir = fname.substr(0, fname.rfind('/') + 1);
    if (chdir(dir.empty() ? "." : dir.c_str()) != 0) {
        printf("Can't chdir to directory %s\n", dir.c_str());
    } else {
        doshell("/bin/sh", cmd.c_str());
        // The editor may have changed the file, so the cached lines are dropped. The rules in use
        // stay until the score files are read again, as sc_rescore does.
        sf_file_clear();
        if (back && chdir(where) != 0) printf("Can't chdir to directory %s\n", where);
    }
    noecho_cbreak();
}

} // namespace vonk
