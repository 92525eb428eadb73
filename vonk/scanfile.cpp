// Topic-file, help-topic and virtual-group line formats, patterns and the
// name check for sources from outside.
#include "scanfile.h"

#include "intrp.h"
#include "term.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unordered_set>

namespace vonk {

namespace {

const char* skip_blanks(const char* s) {
    while (*s == ' ' || *s == '\t')
        s++;
    return s;
}

// Removes the newline and skips leading blanks; the result may be empty.
char* trim_line(char* line) {
    size_t n = strlen(line);
    if (n && line[n - 1] == '\n') line[n - 1] = '\0';
    return const_cast<char*>(skip_blanks(line));
}

bool starts_nocase(const char* s, const char* prefix) {
    return strncasecmp(s, prefix, strlen(prefix)) == 0;
}

bool starts(const char* s, const char* prefix) {
    return strncmp(s, prefix, strlen(prefix)) == 0;
}

// A leading quoted description: false (after the message) when unfinished.
bool take_desc(char*& s, std::string& desc, const char* mode) {
    desc.clear();
    if (*s != '"') return true;
    char* close = strchr(s + 1, '"');
    if (!close) {
        printf("%s: unfinished quote.  Line was:\n%s\n", mode, s);
        note_file_error();
        return false;
    }
    desc.assign(s + 1, close);
    s = const_cast<char*>(skip_blanks(close + 1));
    return true;
}

// A file name in an entry, without its " ->label" tail and ':' prefix.
std::string name_part(const std::string& target) {
    std::string name = target;
    size_t arrow = name.find(" ->");
    if (arrow == std::string::npos) arrow = name.find("\t->");
    if (arrow != std::string::npos) name.erase(arrow);
    if (!name.empty() && name[0] == ':') name.erase(0, 1);
    return name;
}

bool outside_name_ok(const std::string& name) {
    static const char meta[] = " \t\n;|&$`<>(){}[]*?!'\"\\^";
    for (size_t i = 0; i < name.size(); i++) {
        char c = name[i];
        if (strchr(meta, c)) return false;
        // only the user's own home: "~name" would reach another one
        if (c == '~' && (i != 0 || (name.size() > 1 && name[1] != '/'))) return false;
        if (c == '%' && (i + 1 >= name.size() || (name[i + 1] != 'p' && name[i + 1] != 'X')))
            return false;
        if (c == '%') i++;
    }
    return true;
}

} // namespace

bool scan_match(const char* pattern, const char* name) {
    // the classic greedy matcher with one backtrack point per '*'
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == *name) {
            pattern++;
            name++;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        pattern++;
    return !*pattern;
}

bool scan_filexp(const std::string& name, bool from_outside, std::string& path) {
    if (from_outside && !outside_name_ok(name)) return false;
    path = filexp(name.c_str());
    return true;
}

bool scan_read_lines(const char* path, const std::function<bool(char*)>& line) {
    FILE* f = fopen(path, "r");
    if (!f) return false;
    char buf[1020];
    while (fgets(buf, sizeof buf, f))
        if (!line(buf)) break;
    fclose(f);
    return true;
}

std::vector<std::string> scan_words(const char* text) {
    std::vector<std::string> words;
    std::string w;
    for (const char* s = text;; s++) {
        if (*s == ' ' || *s == '\t' || *s == ',' || !*s) {
            if (!w.empty()) words.push_back(w);
            w.clear();
            if (!*s) break;
        } else {
            w += *s;
        }
    }
    return words;
}

sg_reader::sg_reader(bool fetched_file, const std::string& label)
    : fetched(fetched_file), started(!fetched_file), start_label(label),
      label_found(label.empty()) {}

bool sg_reader::sg_do_line(char* raw) {
    char* s = trim_line(raw);
    if (!*s) return true;
    if (!started) {
        if (starts_nocase(s, "begin group")) {
            started = begin_seen = true;
        }
        return true;
    }
    if (!label_found) {
        if (starts(s, ">:") && start_label == s + 2) label_found = true;
        return true;
    }
    std::string desc;
    if (!take_desc(s, desc, "group scan")) return true;
    if (starts_nocase(s, "end group")) return false;
    auto entry = [&](int type, const std::string& target) {
        if (fetched && type != 3 && !starts_nocase(target.c_str(), "URL:") &&
            !starts(target.c_str(), "->") && !outside_name_ok(name_part(target))) {
            printf("Bad file name: %s\n", target.c_str());
            note_file_error();
            return;
        }
        ents.push_back(sg_ent{type, desc.empty() ? target : desc, target, false});
    };
    if (starts_nocase(s, "URL:")) {
        entry(2, s);
        return true;
    }
    switch (*s) {
    case '#':
        return true;
    case '%':
    case '-':
    case '/':
    case ':':
    case '~':
        entry(2, s);
        return true;
    case '&': {
        const char* word = s + 1;
        if (!starts_nocase(word, "text")) {
            printf("Bad special group scan command: |%s|\n", word);
            note_file_error();
            return true;
        }
        const char* name = word;
        while (*name && *name != ' ' && *name != '\t')
            name++;
        name = skip_blanks(name);
        if (*name) entry(5, name);
        return true;
    }
    case '>':
        return !starts(s, ">:");
    case '@':
        entry(4, s + 1);
        return true;
    default:
        if (!desc.empty())
            entry(3, s);
        else
            sg_use_group_line(s);
        return true;
    }
}

void sg_reader::sg_use_group_line(const char* text) {
    for (const std::string& w : scan_words(text))
        sg_use_pattern(w.c_str());
}

void sg_reader::sg_use_pattern(const char* pattern) {
    if (!*pattern) {
        fputs("\ngroup scan pattern: empty regular expression\n", stdout);
        return;
    }
    if (*pattern == '!') {
        if (!pattern[1]) {
            fputs("\ngroup scan pattern: empty expression after '!'\n", stdout);
            return;
        }
        for (sg_ent& e : ents)
            if (e.type == 1 && !e.removed && scan_match(pattern + 1, e.target.c_str()))
                e.removed = true;
        return;
    }
    if (!groups) return;
    std::unordered_set<std::string> present;
    for (const sg_ent& e : ents)
        if (e.type == 1 && !e.removed) present.insert(e.target);
    for (const std::string& g : *groups)
        if (scan_match(pattern, g.c_str()) && present.insert(g).second)
            ents.push_back(sg_ent{1, g, g, false});
}

void sg_reader::finish() {
    // an empty level asks for a key anyway: these stay on the screen
    if (fetched && !begin_seen) fputs("\"begin group\" not found.\n", stdout);
    if (!label_found) printf("label not found: %s\n", start_label.c_str());
    std::erase_if(ents, [](const sg_ent& e) { return e.removed; });
}

void sh_do_line(char* raw, std::vector<sh_ent>& ents) {
    char* s = trim_line(raw);
    std::string desc;
    if (!take_desc(s, desc, "help scan")) return;
    if (*s == '#') return;
    if (*s == '/' || *s == ':' || *s == '~') {
        ents.push_back(sh_ent{2, desc.empty() ? std::string(s) : desc, s});
        return;
    }
    if (!desc.empty()) ents.push_back(sh_ent{1, desc, s});
}

namespace {

std::string first_word(const char* s) {
    const char* e = s;
    while (*e && *e != ' ' && *e != '\t')
        e++;
    return std::string(s, e);
}

void line_error(const char* message, const char* line) {
    fputs(message, stdout);
    printf("...line was |%s|\n", line);
    note_file_error();
}

// The argument of a command word (after the word and the blanks), or null
// after the "empty line after" message.
const char* command_arg(const char* s, const char* word) {
    const char* a = skip_blanks(s + strlen(word));
    if (*a) return a;
    std::string message = std::string("virtual scan: empty line after ") + word + ".\n";
    line_error(message.c_str(), s);
    return nullptr;
}

} // namespace

sv_line sv_reader::sv_do_line(char* raw) {
    sv_line r;
    char* s = trim_line(raw);
    if (!in_begin) {
        if (starts(s, "begin virtual")) in_begin = begin_found = true;
        return r;
    }
    if (!take_desc(s, r.desc, "virtual scan")) return r;
    if (!*s || *s == '#') return r;
    if (*s == '+') {
        const char* rest = s + 1;
        if (isdigit(static_cast<unsigned char>(*rest))) {
            r.number = strtol(rest, nullptr, 10);
            if (r.number > 0) r.kind = sv_line::add_number;
        } else if (*rest == '<') {
            r.kind = sv_line::add_msgid;
            r.arg = first_word(rest);
        } else {
            r.kind = sv_line::add_groups;
            r.arg = rest;
        }
        return r;
    }
    if (starts(s, "--")) {
        in_begin = false;
        r.kind = sv_line::end_section;
        return r;
    }
    if (*s == '-') {
        const char* rest = skip_blanks(s + 1);
        if (*rest == '<') {
            r.kind = sv_line::remove_id;
            r.arg = first_word(rest);
        } else {
            r.kind = sv_line::remove_groups;
            r.arg = s + 1;
        }
        return r;
    }
    if (starts(s, "end virtual")) {
        in_begin = false;
        r.kind = sv_line::end_section;
        return r;
    }
    if (starts(s, "score")) {
        const char* a = command_arg(s, "score");
        if (!a) return r;
        bool min = starts(a, "min");
        if (!min && !starts(a, "max")) {
            line_error("virtual scan: score command error.\n", s);
            return r;
        }
        a = skip_blanks(a + 3);
        if (!*a) {
            line_error("virtual scan: score error.\n", s);
            return r;
        }
        r.kind = min ? sv_line::score_min : sv_line::score_max;
        r.off = starts(a, "off");
        r.number = r.off ? 0 : strtol(a, nullptr, 10);
        return r;
    }
    if (starts(s, "group")) {
        const char* a = command_arg(s, "group");
        if (!a) return r;
        r.kind = sv_line::group;
        r.arg = first_word(a);
        return r;
    }
    if (starts(s, "include")) {
        const char* a = command_arg(s, "include");
        if (!a) return r;
        r.arg = first_word(a);
        bool url = starts_nocase(r.arg.c_str(), "URL:");
        if (from_outside && !url && !outside_name_ok(name_part(r.arg))) {
            printf("Bad file name: %s\n", r.arg.c_str());
            note_file_error();
            r.kind = sv_line::bad_name;
            return r;
        }
        r.kind = sv_line::include;
        return r;
    }
    struct Choice {
        const char* word;
        sv_line::Kind kind;
    };
    auto choose = [&](const char* cmd, const Choice* choices, size_t n, const char* bad) {
        const char* a = command_arg(s, cmd);
        if (!a) return;
        for (size_t i = 0; i < n; i++)
            if (starts(a, choices[i].word)) {
                r.kind = choices[i].kind;
                return;
            }
        line_error(bad, s);
    };
    if (starts(s, "filter")) {
        static const Choice c[] = {{"unread+read", sv_line::filter_all},
                                   {"unread", sv_line::filter_unread}};
        choose("filter", c, 2, "virtual scan: filter command error.\n");
        return r;
    }
    if (starts(s, "display")) {
        static const Choice c[] = {
            {"unread+read", sv_line::display_all}, {"unread", sv_line::display_unread},
            {"author", sv_line::display_author},   {"noauthor", sv_line::display_noauthor},
            {"group", sv_line::display_group},     {"nogroup", sv_line::display_nogroup}};
        choose("display", c, 6, "virtual scan: display command error.\n");
        return r;
    }
    return r;
}

} // namespace vonk
