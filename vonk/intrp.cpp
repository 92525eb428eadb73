// Settings lookup and the %-escape interpreter.
#include "intrp.h"

#include "common.h"
#include "final.h"
#include "scf.h"
#include "settings.h"
#include "sw.h"
#include "term.h"
#include "util.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Expands templates full of %-escapes into text, using the settings, the state of the reader and
// the headers of the current article. The public entry points end in dointerp_impl, which copies
// plain text and hands an escape to escape_value, whose handler may call dointerp_impl again for
// nested text. Outside text bound for a shell is fenced on the way and rewritten as quoted text by
// shell_literalise once the command is whole. The functions share interp_state(), which intrp_init
// must fill first. Settings come through getval, which merges the stored entries, the environment
// and the scf lookup.
extern char** environ;

namespace vonk {

static InterpState the_interp;
InterpState& interp_state() {
    return the_interp;
}

static const char* const HOSTSETTING = ".UUCP"; // the built-in host setting
static const int CBUFLEN = 512;

// Looks in four places and takes the first hit: the stored entries from user_ruvrc_num on, the
// environment, scf_getval, then the stored entries below user_ruvrc_num. Within one range the
// earliest duplicate wins. The pointer may lead into the stored strings or the environment, so
// copy the value before either is changed.
const char* getval(const char* name, const char* dflt) {
    for (int i = interp_state().user_ruvrc_num; i < interp_state().ruvrc_num; i++)
        if (interp_state().ruvrc_names[i] == name) return interp_state().ruvrc_values[i].c_str();
    const char* v = getenv(name);
    // A variable that is set but empty counts as unset here, so the search goes on to the later
    // sources.
    if (v && *v) return v;
    if (const char* s = scf_getval(name, 3)) return s;
    for (int i = 0; i < interp_state().user_ruvrc_num; i++)
        if (interp_state().ruvrc_names[i] == name) return interp_state().ruvrc_values[i].c_str();
    return dflt;
}

void export_env(const char* name, const char* value) {
    // setenv copies both strings, so the caller keeps ownership. A null value is stored as an
    // empty one, which getval then passes over.
    setenv(name, value ? value : "", 1);
}

// Gives the index of NAME's entry in environ. When there is no such entry the result is the index
// of the closing null pointer, or 0 when environ itself is null, so the caller must check
// environ[i] before using it.
int envix(const char* name) {
    size_t len = strlen(name);
    int i = 0;
    for (; environ && environ[i]; i++)
        if (strncmp(environ[i], name, len) == 0 && environ[i][len] == '=') break;
    return i;
}

// Finds word by trying a prefix compare at successive positions of text. An empty text gives null
// even for an empty word; with a text that is not empty, an empty word matches at its start.
const char* instr(const char* text, const char* word, bool case_matters) {
    if (!*text) return nullptr;
    size_t wl = strlen(word);
    for (const char* s = text; *s; s++) {
        if (case_matters ? strncmp(s, word, wl) == 0 : strncasecmp(s, word, wl) == 0) return s;
    }
    return nullptr;
}

// Takes the name from the gecos field of the password entry, up to the first comma or semicolon.
// It reads loginName, so intrp_init sets that first.
std::string getrealname(uid_t uid) {
    struct passwd* pw = getpwuid(uid);
    if (!pw || !pw->pw_gecos) return "";
    std::string g = pw->pw_gecos;
    size_t cut = g.find_first_of(",;");
    if (cut != std::string::npos) g.erase(cut);
    std::string out;
    for (char ch : g) {
        // An & in the gecos field stands for the login name with a capital: "& Smith,Room 4" for
        // login ann becomes "Ann Smith". The password entry's own name is used when loginName is
        // still empty.
        if (ch == '&') {
            std::string l = interp_state().loginName.empty() && pw->pw_name
                                ? pw->pw_name
                                : interp_state().loginName;
            if (!l.empty()) l[0] = static_cast<char>(toupper(static_cast<unsigned char>(l[0])));
            out += l;
        } else
            out += ch;
    }
    return out;
}

// The setting has three forms: a path starting with / or ~ names a file whose first line is the
// host name, a text starting with a dot is a suffix for the system's host name, and other text
// serves only when the system gives no name. With ".UUCP" and a host called mars the result is
// "mars.UUCP".
static std::string hostname_setting() {
    std::string setting = HOSTSETTING;
    if (setting[0] == '/' || setting[0] == '~') {
        std::string f = filexp(setting.c_str());
        FILE* fp = fopen(f.c_str(), "r");
        if (!fp) {
            printf("Warning: Couldn't open %s to determine hostname!\n", f.c_str());
            sig_catcher(0);
        }
        char line[256] = "";
        if (!fgets(line, sizeof line, fp)) line[0] = '\0';
        fclose(fp);
        line[strcspn(line, "\n")] = '\0';
        return line;
    }
    char host[256] = "";
    // The buffer starts as zeros and the last byte is held back, so the name stays terminated even
    // if gethostname cuts it without writing an end byte.
    gethostname(host, sizeof host - 1);
    if (!*host) return setting;
    std::string h = host;
    if (setting[0] == '.' && setting.size() > 1) h += setting;
    return h;
}

// The program's directory, ending in '/', when it runs from its build tree
// (the build puts the library files beside it in ruvlib), else empty.
static std::string build_tree_dir() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    // readlink does not terminate its result, so the string is built from the returned length.
    std::string dir(self, static_cast<size_t>(n));
    dir = dir.substr(0, dir.rfind('/') + 1);
    struct stat st;
    return stat((dir + "ruvlib").c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : "";
}

// The configured library directory; where it is not there (a program run
// from its build tree) the copy the build puts beside the program.
static std::string library_directory(const std::string& tree) {
    struct stat st;
    if (stat(ruvlib_default, &st) == 0 || tree.empty()) return ruvlib_default;
    return tree + "ruvlib";
}

// Run from the build tree, the scripts it starts by name (zetsetup, Zetpost,
// Ruvmail) are the ones the build put beside it, before any installed ones.
static void find_scripts_in(const std::string& tree) {
    if (tree.empty()) return;
    // Drops the closing slash that build_tree_dir leaves. The colon is added only for a PATH that
    // is not empty, because an empty element in PATH means the current directory.
    std::string path = tree.substr(0, tree.size() - 1);
    const char* old = getenv("PATH");
    if (old && *old) path += ":" + std::string(old);
    setenv("PATH", path.c_str(), 1);
}

// Fills the shared state in an order that matters: the home directory is the default of dotdir,
// dotdir must be there before the "%./.ruvhead" template is expanded, and loginName before
// getrealname is called. Fields among homedir, lib, ruvlib and tmpdir that already hold a value
// are kept, so a caller may preset them.
void intrp_init(char* scratch) {
    (void)scratch;
    if (interp_state().homedir.empty()) {
        const char* h = getenv("HOME");
        if (!h) h = getenv("LOGDIR");
        interp_state().homedir = h ? h : "";
    }
    if (interp_state().lib.empty()) interp_state().lib = "/tmp";
    if (interp_state().ruvlib.empty()) {
        std::string tree = build_tree_dir();
        find_scripts_in(tree);
        interp_state().ruvlib = library_directory(tree);
    }
    if (interp_state().tmpdir.empty()) {
        const char* t = getenv("TMPDIR");
        if (!t) t = getenv("TMP");
        interp_state().tmpdir = t ? t : "/tmp";
    }
    init_compex(&interp_state().cond_compex);
    interp_state().dotdir = getval("DOTDIR", interp_state().homedir.c_str());
    const char* l = getenv("USER");
    if (!l) l = getenv("LOGNAME");
    if (!l) l = getlogin();
    interp_state().loginName = l ? l : "";
    interp_state().spool = interp_state().threaddir = interp_state().overviewdir = "/tmp";
    char cwdbuf[4096];
    interp_state().origdir = getcwd(cwdbuf, sizeof cwdbuf) ? cwdbuf : "";
    interp_state().headname = filexp("%./.ruvhead");
    // With checkflag set, the real name, the host name and newsuid are not worked out, so %H, and
    // %N without a NAME setting, have only what those fields held before.
    if (switches().checkflag) return;
    interp_state().realname = getrealname(getuid());
    interp_state().phostname = hostname_setting();
    // When the user is news himself the password lookup is not needed. If there is no such
    // account, newsuid keeps its earlier value.
    if (interp_state().loginName == "news")
        interp_state().newsuid = getuid();
    else if (struct passwd* pw = getpwnam("news"))
        interp_state().newsuid = pw->pw_uid;
}

// The shared way out for text that does not fit its limit and for templates nested too deeply.
// Callers rely on it not returning: they go on to index or copy without a further test.
[[noreturn]] void abort_interp() {
    fputs("\n% interp buffer overflow!\n", stdout);
    fflush(stdout);
    sig_catcher(0);
    _exit(1); // not reached: the fatal path ends the program
}

// Wraps the text in single quotes and writes an inner quote as '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'. An empty text gives '', which the shell still counts as one
// argument.
std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char ch : s) {
        if (ch == '\'')
            out += "'\\''";
        else
            out += ch;
    }
    out += '\'';
    return out;
}

// ---------------------------------------------------------------- helpers

static bool article_header(const char* name, std::string& value) {
    // Cleared first, so that a handler that falls back to a second header, or ignores the result,
    // starts from an empty value. Outside a group, or with no fetch_header hook installed, the
    // answer is false.
    value.clear();
    if (!reader_state().in_ng || !upper.fetch_header) return false;
    return upper.fetch_header(name, value);
}

static std::string address_part(const std::string& v) {
    size_t lt = v.find('<');
    if (lt != std::string::npos) {
        size_t gt = v.find('>', lt + 1);
        return v.substr(lt + 1, gt == std::string::npos ? std::string::npos : gt - lt - 1);
    }
    std::string a = v.substr(0, v.find('('));
    while (!a.empty() && isspace(static_cast<unsigned char>(a.back())))
        a.pop_back();
    return a;
}

// Display name of a From text, for when the name module is not there.
static std::string simple_name(const std::string& from) {
    // The comment in parentheses is tried first, from the first ( to the last ), so nested ones
    // stay whole. Otherwise the text before < is used, trimmed and freed of one pair of double
    // quotes. A bare address has no name and gives an empty string.
    size_t lp = from.find('('), rp = from.rfind(')');
    if (lp != std::string::npos && rp != std::string::npos && rp > lp)
        return from.substr(lp + 1, rp - lp - 1);
    size_t lt = from.find('<');
    if (lt != std::string::npos && lt > 0) {
        std::string n = from.substr(0, lt);
        while (!n.empty() && isspace(static_cast<unsigned char>(n.back())))
            n.pop_back();
        size_t st = n.find_first_not_of(" \t");
        n = st == std::string::npos ? "" : n.substr(st);
        if (n.size() >= 2 && n.front() == '"' && n.back() == '"') n = n.substr(1, n.size() - 2);
        return n;
    }
    return "";
}

static std::string name_part(const std::string& v) {
    if (upper.extract_name) return upper.extract_name(v);
    return simple_name(v);
}

// Steps s past one reply mark in either case: "Re:", "Re^2:" or "Re(2):", where the count is one
// character, and then one blank. On false s is unchanged, so escape_subject can call it in a loop
// to strip stacked marks.
static bool reply_prefix(const char*& s) {
    const char* p = s;
    if ((p[0] != 'R' && p[0] != 'r') || (p[1] != 'E' && p[1] != 'e')) return false;
    p += 2;
    if (*p == ':')
        p++;
    else if (*p == '^' && p[1] && p[2] == ':')
        p += 3;
    else if (*p == '(' && p[1] && p[2] == ')' && p[3] == ':')
        p += 4;
    else
        return false;
    if (*p == ' ') p++;
    s = p;
    return true;
}

// The entries of a References header, each in angle brackets.
static std::vector<std::string> refs_entries(const char* refs) {
    std::vector<std::string> v;
    const char* p = refs ? refs : "";
    auto sep = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == ','; };
    for (;;) {
        while (*p && sep(*p))
            p++;
        if (!*p) break;
        std::string entry;
        if (*p == '<') {
            while (*p && *p != '>')
                entry += *p++;
            if (*p == '>') entry += *p++;
        } else {
            std::string word;
            while (*p && !sep(*p))
                word += *p++;
            size_t dot = word.rfind('.');
            bool old_form = word.find('@') == std::string::npos && dot != std::string::npos &&
                            dot + 1 < word.size() &&
                            word.find_first_not_of("0123456789", dot + 1) == std::string::npos;
            if (old_form)
                entry = "<" + word.substr(dot + 1) + "@" + word.substr(0, dot) + ".UUCP>";
            else
                entry = "<" + word + ">";
        }
        v.push_back(std::move(entry));
    }
    return v;
}

// Copies whole entries from the front and stops at the first that does not fit, so an id is not
// cut in the middle by this loop. size counts the closing NUL, hence the + 1.
char* refscpy(char* dest, size_t size, const char* refs) {
    std::string out;
    for (const std::string& entry : refs_entries(refs)) {
        std::string next = out.empty() ? entry : out + " " + entry;
        if (next.size() + 1 > size) break;
        out = next;
    }
    safecpy(dest, out.c_str(), size);
    return dest;
}

// The References of a followup: the first entry and the last two of the
// whole header, taken before anything is cut; when they do not fit in
// `size` bytes the earlier ones give way, so the parent stays.
static std::string followup_refs(const char* refs, size_t size) {
    std::vector<std::string> e = refs_entries(refs);
    if (e.size() >= 3) e = {e[0], e[e.size() - 2], e[e.size() - 1]};
    // Drops entries from the front until the rest fits. A header with ids a b c d has become a c d
    // by now; the tries are then "a c d", "c d" and "d", and an empty string when even the parent
    // is too long.
    for (size_t from = 0; from < e.size(); from++) {
        std::string out;
        for (size_t i = from; i < e.size(); i++)
            out += (out.empty() ? "" : " ") + e[i];
        if (out.size() + 1 <= size) return out;
    }
    return "";
}

static std::string from_abbreviated(const std::string& from) {
    size_t blank = from.find(' ');
    std::string first = from.substr(0, blank);
    size_t at = first.find('@');
    if (at == std::string::npos) return from;
    size_t dend = from.find(' ', at);
    std::string domain =
        from.substr(at + 1, dend == std::string::npos ? std::string::npos : dend - at - 1);
    size_t last = domain.rfind('.');
    // A dot at position 0 must be turned away here, since last - 1 would wrap round to the largest
    // index in the next search.
    if (last == std::string::npos || last == 0) return from;
    size_t second = domain.rfind('.', last - 1);
    if (second == std::string::npos) return from;
    std::string rest = dend == std::string::npos ? "" : from.substr(dend);
    return from.substr(0, at + 1) + "*" + domain.substr(second) + rest;
}

// NEWSORG goes before ORGANIZATION. If the expanded value starts with / it is the name of a file
// whose first line is the organization; a file that cannot be opened gives an empty string.
static std::string org_name() {
    const char* s = getval("NEWSORG", nullptr);
    if (!s) s = getval("ORGANIZATION", dflt::ORGANIZATION);
    std::string v = filexp(s);
    if (v[0] != '/') return v;
    FILE* fp = fopen(v.c_str(), "r");
    if (!fp) return "";
    char line[CBUFLEN] = "";
    if (!fgets(line, sizeof line, fp)) line[0] = '\0';
    fclose(fp);
    line[strcspn(line, "\n")] = '\0';
    return line;
}

static std::string number(long n) {
    return std::to_string(n);
}

// Settings, questions, tests and blanks stay as they are: the user wrote
// them (or they are no value at all).
static bool shell_fenced(char letter) {
    // Outside a shell_interp template shell_raw is null and nothing is fenced on this ground.
    // Inside one, a letter listed in shell_raw is exempt too, so the caller can name escapes whose
    // value the shell should read as command text. Values marked as outside text are fenced
    // regardless of this answer.
    return interp_state().shell_raw && !strchr("({`?\"", letter) &&
           !strchr(interp_state().shell_raw, letter);
}

namespace {
struct ShellTemplate {
    // The two member initialisers run before the constructor body, so they hold the old values
    // when the body puts in the new ones. The destructor restores them even when the expansion is
    // left early by an exception.
    int saved_depth = interp_state().shell_depth;
    const char* saved_raw = interp_state().shell_raw;
    explicit ShellTemplate(const char* raw) {
        interp_state().shell_depth = 1;
        interp_state().shell_raw = raw ? raw : "";
    }
    ~ShellTemplate() {
        interp_state().shell_depth = saved_depth;
        interp_state().shell_raw = saved_raw;
    }
    ShellTemplate(const ShellTemplate&) = delete;
    ShellTemplate& operator=(const ShellTemplate&) = delete;
};
} // namespace

// Outside text inside a %`command` is fenced by these two bytes while the
// command is expanded; once it is whole, each fenced value is written so
// that it is literal in the quoting state the command's own text has there.
constexpr char kLitOpen = '\001', kLitClose = '\002';

static std::string fence_literal(const std::string& v) {
    std::string out(1, kLitOpen);
    // Fence bytes inside the value are dropped, because shell_literalise takes the first closing
    // byte as the end of the value.
    for (char ch : v)
        if (ch != kLitOpen && ch != kLitClose) out += ch;
    out += kLitClose;
    return out;
}

namespace {

enum class Sh { Plain, Single, Double, Sub, Back, Comment };

// The value written so that the shell reads it as one literal piece of text
// in the state `st` (innermost last); `escaped` when a backslash of the
// command waits for the value's first character.
std::string literal_in(const std::string& v, const std::vector<Sh>& st, bool escaped) {
    std::string r;
    size_t i = 0;
    if (escaped && !v.empty()) r += v[i++]; // the backslash makes it literal
    std::string rest = v.substr(i);
    switch (st.back()) {
    case Sh::Single:
        // Backslash has no meaning between single quotes, so a quote in the value has to close the
        // string, add an escaped quote and reopen it.
        for (char ch : rest)
            r += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        break;
    case Sh::Double:
        for (char ch : rest) {
            if (ch == '"' || ch == '\\' || ch == '$' || ch == '`') r += '\\';
            r += ch;
        }
        break;
    case Sh::Comment:
        // Only a line end means anything in a comment: it would end it.
        for (char ch : rest)
            r += ch == '\n' ? ' ' : ch;
        break;
    default:
        // An empty value still yields '' so that the argument does not vanish from the command.
        // Nothing is added when the command's backslash already took the value's one character.
        if (!rest.empty() || i == 0) r += shell_quote(rest);
    }
    // Each enclosing `...` reads backslashes and backquotes once more before
    // its command is parsed.
    for (size_t k = st.size(); k-- > 1;) {
        // Works from the innermost state outwards, adding one layer of backslashes for an
        // enclosing backquote. For it's inside one such level, 'it'\''s' becomes 'it'\\''s', and
        // the shell's first reading turns it back. Index 0 is the Plain base and needs no look.
        if (st[k] != Sh::Back) continue;
        std::string b;
        for (char ch : r) {
            if (ch == '\\' || ch == '`' || ch == '$') b += '\\';
            b += ch;
        }
        r = b;
    }
    return r;
}

// Tells whether a # after this character starts a comment: in "a #b" it does, in "a#b" it is an
// ordinary character.
bool word_start(char prev) {
    return strchr(" \t\n;&|()<>", prev) != nullptr;
}

} // namespace

// The expanded command with its fenced values made literal.
static std::string shell_literalise(const char* cmd) {
    // A stack of quoting states, innermost last, with Plain at the bottom. The loop copies the
    // command's own text unchanged and uses it only to keep this stack up to date; a fenced value
    // is written by literal_in for the state on top. The Plain entry is not popped, so back() is
    // valid throughout.
    std::vector<Sh> st{Sh::Plain};
    bool escaped = false;
    char prev = ' ';
    std::string out;
    for (const char* p = cmd; *p;) {
        if (*p == kLitOpen) {
            const char* e = strchr(p + 1, kLitClose);
            std::string v(p + 1, e ? e : p + strlen(p));
            v.erase(std::remove(v.begin(), v.end(), kLitOpen), v.end());
            p = e ? e + 1 : p + strlen(p);
            out += literal_in(v, st, escaped);
            escaped = false;
            // The value counts as an ordinary character of a word, so a # that follows it directly
            // does not start a comment.
            prev = 'x';
            continue;
        }
        char c = *p++;
        out += c;
        if (escaped) {
            escaped = false;
            prev = 'x';
            continue;
        }
        // The order of the tests follows the shell's rules. Single quotes and comments hide
        // everything but their own end, so they come first. Backslash, $( and backquote still work
        // inside double quotes, so they are tested before the Double case, which in turn keeps ',
        // ( and # from having a meaning there.
        Sh top = st.back();
        if (top == Sh::Single) {
            if (c == '\'') st.pop_back();
        } else if (top == Sh::Comment) {
            if (c == '\n') st.pop_back();
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '$' && *p == '(') {
            out += *p++;
            st.push_back(Sh::Sub);
        } else if (c == '`') {
            if (top == Sh::Back)
                st.pop_back();
            else
                st.push_back(Sh::Back);
        } else if (top == Sh::Double) {
            if (c == '"') st.pop_back();
        } else if (c == '\'') {
            st.push_back(Sh::Single);
        } else if (c == '"') {
            st.push_back(Sh::Double);
        } else if (c == '(') {
            st.push_back(Sh::Sub);
        } else if (c == ')') {
            if (top == Sh::Sub) st.pop_back();
        } else if (c == '#' && word_start(prev)) {
            st.push_back(Sh::Comment);
        }
        prev = c;
    }
    return out;
}

// Templates nest through %(, %` and %"; a user's setting or macro can nest
// them deeper than the stack holds.
constexpr int kMaxNesting = 100;

// Counts the depth of dointerp_impl and skipinterp calls together. The test comes before the
// increment: if abort_interp leaves by an exception, this object's destructor does not run and the
// count is still right.
struct Nested {
    Nested() {
        if (interp_state().nesting >= kMaxNesting) abort_interp();
        ++interp_state().nesting;
    }
    ~Nested() { --interp_state().nesting; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
};

// Text expanded for a test, a pattern or a prompt never reaches the shell.
struct NotForShell {
    int saved = interp_state().shell_depth;
    // Depth 0 turns fencing off for the text itself. A %`command` inside such text raises the
    // depth from 0 to 1 again, so outside values in that command are still fenced. The old depth
    // returns with the destructor.
    NotForShell() { interp_state().shell_depth = 0; }
    ~NotForShell() { interp_state().shell_depth = saved; }
    NotForShell(const NotForShell&) = delete;
    NotForShell& operator=(const NotForShell&) = delete;
};

// Expands into `out`; more than `limit` bytes abort the program.
static const char* dointerp_impl(std::string& out, size_t limit, const char* pattern,
                                 const char* stoppers, bool raw);
// The work areas of tests, branches and prompts grow with their text.
constexpr size_t kGrow = static_cast<size_t>(-1);

// Skips the pieces of a %-escape without expanding them.
static const char* skip_escape(const char* p) {
    // modifiers
    for (;;) {
        // These are the modifier characters dointerp_impl accepts, so the two lists must change
        // together, or a skipped branch would end at another place than an expanded one.
        if (*p == '^' || *p == '_' || *p == '\\' || *p == '\'' || *p == '>' || *p == ')')
            p++;
        else if (*p == ':') {
            p++;
            while (isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '.')
                p++;
        } else
            break;
    }
    switch (*p) {
    case '\0':
        return p;
    case '(': {
        p = skipinterp(p + 1, "!=");
        if (*p == '!') p++;
        if (*p != '=') return p;
        p++;
        while (*p && *p != '?') {
            if (*p == '\\' && p[1]) p++;
            p++;
        }
        if (*p != '?') return p;
        // Both branches are skipped, with nested escapes stepped over whole, so a : or ) inside an
        // inner %(...) does not end this one.
        p = skipinterp(p + 1, ":)");
        if (*p == ':') p = skipinterp(p + 1, ")");
        if (*p == ')') p++;
        return p;
    }
    case '`':
    case '"': {
        char close = *p;
        p = skipinterp(p + 1, close == '`' ? "`" : "\"");
        if (*p == close) p++;
        return p;
    }
    case '[':
    case '{': {
        char close = *p == '[' ? ']' : '}';
        p++;
        while (*p && *p != close) {
            if (*p == '\\' && p[1]) p++;
            p++;
        }
        if (*p) p++;
        return p;
    }
    default:
        return p + 1;
    }
}

const char* skipinterp(const char* pattern, const char* stoppers) {
    Nested level;
    while (*pattern && (!stoppers || !strchr(stoppers, *pattern))) {
        if (*pattern == '%' && pattern[1])
            pattern = skip_escape(pattern + 1);
        else if ((*pattern == '^' || *pattern == '\\') && pattern[1])
            pattern += 2;
        else
            pattern++;
    }
    return pattern;
}

// The modifiers read between % and the letter. quote is a count because a second ' has an effect
// of its own, and have_fmt is separate from fmt because a : may come with no digits after it.
struct Modifiers {
    bool upper = false, lastcomp = false, backslash = false, address = false, name = false;
    int quote = 0;
    std::string fmt;
    bool have_fmt = false;
};

// The order is fixed, whatever order the template gives: pick the address or name, format,
// capitalise, then escape for patterns and for quotes. The escapes come last so that a width or
// precision counts the real characters and cannot cut an escape in half.
static std::string apply_modifiers(std::string s, const Modifiers& m) {
    if (!m.address && !m.name && !m.have_fmt && !m.upper && !m.lastcomp && !m.backslash && !m.quote)
        return s;
    if (m.address)
        s = address_part(s);
    else if (m.name)
        s = name_part(s);
    // A field wider than a megabyte is left unformatted, as its result
    // would be; the C library would fill it all before cutting it off.
    bool wide = false;
    // Follows one number at a time, since a character that is not a digit resets run to 0: "10.3"
    // is seen as 10 and then 3. Stopping at the first number over the bound also keeps run from
    // overflowing.
    for (size_t i = 0, run = 0; i < m.fmt.size(); i++) {
        run = isdigit(static_cast<unsigned char>(m.fmt[i])) ? run * 10 + (m.fmt[i] - '0') : 0;
        if (run >= (1u << 20)) wide = true;
        if (wide) break;
    }
    if (m.have_fmt && !wide) {
        std::string f = "%" + m.fmt + "s";
        // The first call only measures, the second writes into a string of that size plus the NUL,
        // which resize then removes. With fmt ".3" the value "abcdef" becomes "abc".
        int n = snprintf(nullptr, 0, f.c_str(), s.c_str());
        if (n >= 0 && n < (1 << 20)) {
            std::string out(static_cast<size_t>(n) + 1, '\0');
            snprintf(out.data(), out.size(), f.c_str(), s.c_str());
            out.resize(static_cast<size_t>(n));
            s = out;
        }
    }
    if (m.upper && !s.empty() && islower(static_cast<unsigned char>(s[0])))
        s[0] = static_cast<char>(toupper(static_cast<unsigned char>(s[0])));
    // Capitalises what follows the last slash, or the first letter when there is none: "comp/lang"
    // becomes "comp/Lang".
    if (m.lastcomp) {
        size_t slash = s.rfind('/');
        size_t i = slash == std::string::npos ? 0 : slash + 1;
        if (i < s.size() && islower(static_cast<unsigned char>(s[i])))
            s[i] = static_cast<char>(toupper(static_cast<unsigned char>(s[i])));
    }
    // Makes the value usable as a search pattern. Special characters get a backslash and a run of
    // two or more blanks becomes " *", which matches one or more blanks: "a  b.c" turns into "a
    // *b\.c".
    if (m.backslash) {
        std::string out;
        for (size_t i = 0; i < s.size(); i++) {
            char ch = s[i];
            if (ch == ' ' && i + 1 < s.size() && s[i + 1] == ' ') {
                while (i + 1 < s.size() && s[i + 1] == ' ')
                    i++;
                out += " *";
                continue;
            }
            if (strchr("^$.*[\\/?%", ch)) out += '\\';
            out += ch;
        }
        s = out;
    }
    // The template is expected to supply the surrounding quotes; this only rewrites the inner
    // ones. One ' modifier turns a single quote into '\'', and two also put a backslash before
    // double quotes.
    if (m.quote) {
        std::string out;
        for (char ch : s) {
            if (ch == '\'')
                out += "'\\''";
            else if (ch == '"' && m.quote > 1)
                out += "\\\"";
            else
                out += ch;
        }
        s = out;
    }
    return s;
}

// Returns at most 511 bytes of the command's output. One line end at the close is dropped and the
// others become blanks, so the value is a single line. stdout is flushed first so that earlier
// output appears before what the command writes to the terminal.
static std::string run_command(const char* cmd) {
    fflush(stdout);
    FILE* fp = popen(cmd, "r");
    if (!fp) {
        printf("\nCan't run %s\n", cmd);
        return "";
    }
    char buf[CBUFLEN];
    size_t n = 0;
    while (n < sizeof buf - 1) {
        size_t r = fread(buf + n, 1, sizeof buf - 1 - n, fp);
        if (!r) break;
        n += r;
    }
    // drain the rest so that the child is not killed by a broken pipe
    char junk[256];
    while (fread(junk, 1, sizeof junk, fp) > 0) {
    }
    pclose(fp);
    buf[n] = '\0';
    if (n && buf[n - 1] == '\n') buf[--n] = '\0';
    for (size_t i = 0; i < n; i++)
        if (buf[i] == '\n') buf[i] = ' ';
    return buf;
}

// Puts the terminal back to its normal line mode for the answer and returns to noecho_cbreak
// afterwards, also at end of input, which counts as an empty answer. The answer stays in
// input_str, where %q finds it again.
static std::string ask_question(const char* prompt) {
    fputs(prompt, stdout);
    fflush(stdout);
    resetty();
    char line[CBUFLEN];
    if (!fgets(line, sizeof line, stdin)) line[0] = '\0';
    line[strcspn(line, "\n")] = '\0';
    noecho_cbreak();
    interp_state().input_str = line;
    return interp_state().input_str;
}

// Rebuilds the last search as a command, leaving out what the template already typed before the %.
// With pattern foo, scope 1 and art_srch_doread set, the result is "/foo/rf", or "foo/rf" after a
// slash. After g only the pattern itself is given.
static std::string search_command(char before) {
    std::string s;
    if (before != '/' && before != '?' && before != 'g') s += '/';
    s += reader_state().lastpat;
    if (before != 'g') {
        s += (before == '/' || before == '?') ? before : '/';
        if (reader_state().art_srch_doread) s += 'r';
        if (reader_state().art_srch_scope >= 1 && reader_state().art_srch_scope <= 4)
            s += "fHha"[reader_state().art_srch_scope - 1];
        if (reader_state().art_srch_scope == 2) s += reader_state().art_srchhdr + ":";
    }
    return s;
}

// One escape being expanded: the handlers read the text after the letter
// through `pattern` and leave the value in `v`.
struct Escape {
    // A reference to the caller's own pointer: a handler that consumes text after the letter moves
    // the main loop on by the same amount.
    const char*& pattern;
    const Modifiers& m;
    char before; // the character in front of the '%' (for %/)
    char letter;
    std::string v;
    bool outside; // the value is text from outside (an article, a command)
    // Set by escape_conditional when the test or its pattern is malformed. It ends the running
    // dointerp_impl call, and the value of this escape is dropped.
    bool stop_all = false;
    bool qmark = false;
};

static void escape_article_path(Escape& e) {
    if (reader_state().in_ng && upper.article_file) {
        std::string f = upper.article_file();
        if (!f.empty()) e.v = interp_state().spool + "/" + f;
    }
}

static void escape_message_id(Escape& e) {
    if (article_header("Message-ID", e.v) && !e.v.empty() && e.v[0] != '<') e.v = "<" + e.v + ">";
}

static void escape_indent(Escape& e) {
    // in a shell command the prefix is quoted with the other values
    if (interp_state().shell_raw && interp_state().shell_depth) {
        e.v = switches().indstr;
        e.outside = true;
    } else
        e.v = "'" + switches().indstr + "'";
}

static void escape_last_reference(Escape& e) {
    std::string refs;
    if (article_header("References", refs)) {
        // The last entry of the whole header: cutting it first would
        // give an older ancestor deep in a thread.
        std::vector<std::string> entries = refs_entries(refs.c_str());
        // An entry that is too long is left out as a whole, since a cut id would name no article.
        if (!entries.empty() && entries.back().size() < CBUFLEN) e.v = entries.back();
    }
}

static void escape_followup_references(Escape& e) {
    std::string refs, id;
    // Outside a group the empty value is not marked as outside text, so a shell command gets
    // nothing at this place instead of a quoted empty argument.
    if (!reader_state().in_ng) {
        e.outside = false;
        return;
    }
    if (article_header("References", refs)) e.v = followup_refs(refs.c_str(), CBUFLEN);
    if (article_header("Message-ID", id) && !id.empty()) {
        if (id[0] != '<') id = "<" + id + ">";
        e.v += (e.v.empty() ? "" : " ") + id;
    }
}

// Strips reply marks for as long as reply_prefix finds one, so "Re: Re^2: hello" gives "hello",
// and then cuts a trailing note that starts with "- (nf". %S, by contrast, takes off at most one
// plain "Re:" and keeps such a note.
static void escape_subject(Escape& e) {
    std::string subj;
    if (!article_header("Subject", subj)) return;
    const char* s = subj.c_str();
    while (reply_prefix(s)) {
    }
    e.v = s;
    size_t nf = e.v.find("- (nf");
    if (nf != std::string::npos) e.v.erase(nf);
}

static void escape_subject_one_re(Escape& e) {
    std::string subj;
    if (!article_header("Subject", subj)) return;
    const char* s = subj.c_str();
    if ((s[0] == 'R' || s[0] == 'r') && (s[1] == 'E' || s[1] == 'e') && s[2] == ':') {
        s += 3;
        if (*s == ' ') s++;
    }
    e.v = s;
}

// %t, and %T, which prefers the Path header.
static void escape_reply_address(Escape& e) {
    bool got = false;
    if (e.letter == 'T' && article_header("Path", e.v)) {
        got = true;
        // Removes the local host from the front of the path: with phostname alpha,
        // "alpha!beta!joe" becomes "beta!joe". Without a Path header %T falls back to Reply-To and
        // then From, as %t does.
        std::string pre = interp_state().phostname + "!";
        if (!interp_state().phostname.empty() && e.v.compare(0, pre.size(), pre) == 0)
            e.v.erase(0, pre.size());
    }
    if (!got && !article_header("Reply-To", e.v)) article_header("From", e.v);
    e.v = address_part(e.v);
}

static void escape_file_size(Escape& e) {
    struct stat st;
    char b[32];
    // The article's number is used as a file name relative to the current directory. If stat fails
    // the size shown is 0, padded to five columns like the others.
    std::string f = number(reader_state().art);
    snprintf(b, sizeof b, "%5ld", stat(f.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0L);
    e.v = b;
}

static void escape_bracket_group(Escape& e) {
    // Groups belong to the conditional whose branch is being expanded. With none in force, or a
    // group that getbracket does not have, the value is empty.
    if (interp_state().bra_compex) {
        const char* b = getbracket(interp_state().bra_compex, e.letter - '0');
        e.v = b ? b : "";
    }
}

static void escape_header_line(Escape& e) {
    const char*& p = e.pattern;
    std::string name;
    while (*p && *p != ']') {
        // A backslash lets the name contain a ], and is not itself part of the name.
        if (*p == '\\' && p[1]) p++;
        name += *p++;
    }
    if (*p == ']') p++;
    article_header(name.c_str(), e.v);
}

static void escape_setting(Escape& e) {
    const char*& p = e.pattern;
    std::string name, dflt;
    bool has_default = false;
    while (*p && *p != '}') {
        // Only the first - divides name and default: "%{PAGER-less -e}" gives the name PAGER and
        // the default "less -e". The default is taken as plain text, without expanding escapes in
        // it.
        if (*p == '-' && !has_default) {
            has_default = true;
            p++;
            continue;
        }
        (has_default ? dflt : name) += *p++;
    }
    if (*p == '}') p++;
    const char* r = getval(name.c_str(), has_default ? dflt.c_str() : "");
    e.v = r ? r : "";
}

static void escape_command_output(Escape& e) {
    std::string cmd;
    // A depth above 0 makes the inner dointerp_impl fence outside values, which shell_literalise
    // needs to find in the finished command.
    interp_state().shell_depth++;
    e.pattern = dointerp_impl(cmd, CBUFLEN - 1, e.pattern, "`", false);
    interp_state().shell_depth--;
    if (*e.pattern == '`') e.pattern++;
    std::string command = shell_literalise(cmd.c_str());
    // The second length check is needed because quoting makes the command longer: the first limit
    // applied to the text with its fences.
    if (command.size() >= CBUFLEN) abort_interp();
    e.v = interp_state().interp_command ? interp_state().interp_command(command.c_str())
                                        : run_command(command.c_str());
    // What a command prints may echo outside text: inside another
    // command it is data too.
    e.outside = interp_state().shell_depth > 0;
}

static void escape_question(Escape& e) {
    std::string prompt;
    NotForShell plain;
    e.pattern = dointerp_impl(prompt, kGrow, e.pattern, "\"", false);
    if (*e.pattern == '"') e.pattern++;
    e.v = ask_question(prompt.c_str());
}

// %(TEST=PATTERN?THEN:ELSE), and != for the inverse test.
static void escape_conditional(Escape& e) {
    const char*& p = e.pattern;
    std::string test;
    {
        // The inner scope ends fencing off for the test alone; the branches below are expanded at
        // the depth of the surrounding text, so their values are fenced when that text is for the
        // shell.
        NotForShell plain;
        p = dointerp_impl(test, kGrow, p, "!=", false);
    }
    bool inverse = false;
    if (*p == '!') {
        inverse = true;
        p++;
    }
    if (*p != '=') {
        e.stop_all = true;
        return;
    }
    p++;
    std::string pat;
    while (*p && *p != '?') {
        // Backslash pairs are copied whole, so \? does not end the pattern and the backslash is
        // still there for compile.
        if (*p == '\\' && p[1]) pat += *p++;
        pat += *p++;
    }
    if (*p != '?') {
        e.stop_all = true;
        return;
    }
    p++;
    if (pat.find('%') != std::string::npos) {
        std::string ex;
        NotForShell plain;
        // Raw mode expands the escapes in the pattern but leaves ^ and backslash sequences for the
        // pattern compiler, to which they mean something else.
        dointerp_impl(ex, kGrow, pat.c_str(), nullptr, true);
        pat = ex;
    }
    // a compiled pattern of its own, so that nested conditionals do not
    // disturb the groups this one refers to
    COMPEX local;
    init_compex(&local);
    // Released, and the groups of the outer conditional back, however
    // the branch ends (the overflow path may leave it).
    struct Release {
        COMPEX* own;
        COMPEX* saved;
        // The outer pointer is restored before own is freed, so bra_compex is not left pointing at
        // a released pattern.
        ~Release() {
            interp_state().bra_compex = saved;
            free_compex(own);
        }
    } release{&local, interp_state().bra_compex};
    const char* msg = compile(&local, pat.c_str(), true, true);
    if (msg) {
        printf("%s: %s\n", pat.c_str(), msg);
        e.stop_all = true;
        return;
    }
    bool matched = execute(&local, test.c_str()) != nullptr;
    // A pattern without groups leaves the outer conditional's groups in view, so %1 in its branch
    // still refers to them.
    if (local.group_count) interp_state().bra_compex = &local;
    std::string branch;
    // Only the chosen branch is expanded; the other goes through skipinterp, so its commands are
    // not run and its questions are not asked. Either way p ends at the closing ) or at the end of
    // the text.
    if (matched != inverse) {
        p = dointerp_impl(branch, kGrow, p, ":)", false);
        if (*p == ':') p = skipinterp(p + 1, ")");
    } else {
        p = skipinterp(p, ":)");
        if (*p == ':') p = dointerp_impl(branch, kGrow, p + 1, ")", false);
    }
    if (*p == ')') p++;
    e.v = branch;
}

struct EscapeKind {
    char letter;
    bool outside; // the value comes from an article (a handler may decide otherwise)
    // A plain function pointer, so a table entry may be a named handler or a lambda that captures
    // nothing.
    void (*run)(Escape&);
};

// The escape letters; a letter not listed stands for itself.
static const EscapeKind escape_kinds[] = {
    {'a', false,
     [](Escape& e) {
         if (reader_state().in_ng) e.v = number(reader_state().art);
     }},
    {'A', false, escape_article_path},
    {'b', false, [](Escape& e) { e.v = reader_state().savedest; }},
    {'B', false, [](Escape& e) { e.v = number(reader_state().savefrom); }},
    {'c', true, [](Escape& e) { e.v = reader_state().ngdir; }},
    {'C', true, [](Escape& e) { e.v = reader_state().ngname; }},
    {'d', true, [](Escape& e) { e.v = interp_state().spool + "/" + reader_state().ngdir; }},
    {'D', true, [](Escape& e) { article_header("Distribution", e.v); }},
    {'e', false,
     [](Escape& e) {
         e.v = reader_state().extractprog.empty() ? "-" : reader_state().extractprog;
     }},
    {'E', false, [](Escape& e) { e.v = reader_state().extractdest; }},
    {'f', true,
     [](Escape& e) {
         // With the name modifier the From header is used directly, since the writer's name is
         // wanted; otherwise Reply-To goes first.
         if (e.m.name || !article_header("Reply-To", e.v)) article_header("From", e.v);
     }},
    {'F', true,
     [](Escape& e) {
         if (!article_header("Followup-To", e.v)) article_header("Newsgroups", e.v);
     }},
    {'h', false, [](Escape& e) { e.v = interp_state().headname; }},
    {'H', false, [](Escape& e) { e.v = interp_state().phostname; }},
    {'i', true, escape_message_id},
    {'I', false, escape_indent},
    {'l', false, [](Escape& e) { e.v = interp_state().newsadmin; }},
    {'L', false, [](Escape& e) { e.v = interp_state().loginName; }},
    {'m', false, [](Escape& e) { e.v = std::string(1, reader_state().mode); }},
    {'M', false, [](Escape& e) { e.v = number(reader_state().dmcount); }},
    {'n', true, [](Escape& e) { article_header("Newsgroups", e.v); }},
    {'N', false, [](Escape& e) { e.v = getval("NAME", interp_state().realname.c_str()); }},
    {'o', false, [](Escape& e) { e.v = org_name(); }},
    {'O', false, [](Escape& e) { e.v = interp_state().origdir; }},
    {'p', false, [](Escape& e) { e.v = switches().cwd; }},
    {'P', false, [](Escape& e) { e.v = interp_state().spool; }},
    {'q', false, [](Escape& e) { e.v = interp_state().input_str; }},
    {'r', true, escape_last_reference},
    {'R', true, escape_followup_references},
    {'s', true, escape_subject},
    {'S', true, escape_subject_one_re},
    {'t', true, escape_reply_address},
    {'T', true, escape_reply_address},
    {'u', false, [](Escape& e) { e.v = number(reader_state().toread_count); }},
    {'U', false,
     [](Escape& e) {
         // Counts what is left besides the current article. With 10 to read and the current one
         // unread this gives 9; in selected mode with 4 selected, the current one among them and
         // unread, it gives 3.
         e.v = number(reader_state().selected_only
                          ? reader_state().selected_count -
                                (reader_state().art_unread && reader_state().art_selected ? 1 : 0)
                          : reader_state().toread_count - (reader_state().art_unread ? 1 : 0));
     }},
    {'v', false,
     [](Escape& e) {
         // Counts the unread articles that are not selected, again without the current one: 10 to
         // read, 4 selected and an unread, unselected current article give 5.
         e.v = number(reader_state().toread_count - reader_state().selected_count -
                      (reader_state().art_unread && !reader_state().art_selected ? 1 : 0));
     }},
    {'W', false, [](Escape& e) { e.v = interp_state().threaddir; }},
    {'x', false, [](Escape& e) { e.v = interp_state().lib; }},
    {'X', false, [](Escape& e) { e.v = interp_state().ruvlib; }},
    {'y', false, [](Escape& e) { e.v = interp_state().tmpdir; }},
    {'Y', true,
     [](Escape& e) {
         if (article_header("From", e.v)) e.v = from_abbreviated(e.v);
     }},
    {'z', false, escape_file_size},
    {'Z', false, [](Escape& e) { e.v = number(reader_state().selected_threads); }},
    {'~', false, [](Escape& e) { e.v = interp_state().homedir; }},
    {'.', false, [](Escape& e) { e.v = interp_state().dotdir; }},
    {'$', false, [](Escape& e) { e.v = number(static_cast<long>(getpid())); }},
    {'#', false, [](Escape& e) { e.v = number(reader_state().perform_cnt); }},
    {'/', false, [](Escape& e) { e.v = search_command(e.before); }},
    {'0', true, escape_bracket_group},
    {'1', true, escape_bracket_group},
    {'2', true, escape_bracket_group},
    {'3', true, escape_bracket_group},
    {'4', true, escape_bracket_group},
    {'5', true, escape_bracket_group},
    {'6', true, escape_bracket_group},
    {'7', true, escape_bracket_group},
    {'8', true, escape_bracket_group},
    {'9', true, escape_bracket_group},
    {'?', false,
     [](Escape& e) {
         e.qmark = true; // the blank may become a line end
         e.v = " ";
     }},
    {'[', true, escape_header_line},
    {'{', false, escape_setting},
    {'`', false, escape_command_output},
    {'"', false, escape_question},
    {'(', false, escape_conditional},
};

// Expands one escape whose letter is at *pp; returns its value.
static std::string escape_value(const char*& pattern, const Modifiers& m, char before,
                                bool& outside, bool& stop_all, bool& qmark) {
    // Built once from escape_kinds, so lookup is by index. The cast to unsigned char keeps letters
    // above 127 from giving a negative index; a slot that stays null marks a letter without a
    // handler.
    static const auto by_letter = [] {
        std::array<const EscapeKind*, 256> t{};
        for (const EscapeKind& k : escape_kinds)
            t[static_cast<unsigned char>(k.letter)] = &k;
        return t;
    }();
    char c = *pattern++;
    const EscapeKind* kind = by_letter[static_cast<unsigned char>(c)];
    // This is what makes %% give a single percent sign.
    if (!kind) {
        outside = false;
        return std::string(1, c);
    }
    Escape e{pattern, m, before, c, {}, kind->outside};
    kind->run(e);
    outside = e.outside;
    stop_all = e.stop_all;
    if (e.qmark) qmark = true;
    return std::move(e.v);
}

static const char* dointerp_impl(std::string& out, size_t limit, const char* pattern,
                                 const char* stoppers, bool raw) {
    Nested level;
    size_t base = out.size();
    size_t qmark = std::string::npos;
    bool metabit = false;
    const char* start = pattern;
    auto used = [&]() { return out.size() - base; };
    // Appends one character of plain text after testing the limit, and sets its top bit while
    // metabit is on.
    auto put = [&](char ch) {
        if (used() >= limit) abort_interp();
        out += metabit ? static_cast<char>(ch | 0x80) : ch;
    };
    while (*pattern && (!stoppers || !strchr(stoppers, *pattern))) {
        if (*pattern == '%' && pattern[1]) {
            // The test against start keeps the read inside the text when the % is the first
            // character. Only search_command uses this value.
            char before = pattern > start ? pattern[-1] : '\0';
            pattern++;
            Modifiers m;
            for (;;) {
                // Modifiers may come in different orders and be combined. After a format the loop
                // goes on without the common pattern++, because the digits have already been
                // stepped over.
                char ch = *pattern;
                if (ch == '^')
                    m.upper = true;
                else if (ch == '_')
                    m.lastcomp = true;
                else if (ch == '\\')
                    m.backslash = true;
                else if (ch == '\'')
                    m.quote++;
                else if (ch == '>')
                    m.address = true;
                else if (ch == ')')
                    m.name = true;
                else if (ch == ':') {
                    m.have_fmt = true;
                    pattern++;
                    while (isdigit(static_cast<unsigned char>(*pattern)) || *pattern == '-' ||
                           *pattern == '.')
                        m.fmt += *pattern++;
                    continue;
                } else
                    break;
                pattern++;
            }
            if (!*pattern) break;
            bool outside = false, stop_all = false, qm = false;
            char letter = *pattern;
            std::string v = escape_value(pattern, m, before, outside, stop_all, qm);
            if (stop_all) break;
            v = apply_modifiers(v, m);
            // Fenced after the modifiers, so that a width does not count the fence bytes and a
            // precision does not cut them off. A value with the ' modifier has had its quotes
            // handled by apply_modifiers and is not fenced.
            if (interp_state().shell_depth && !m.quote && (outside || shell_fenced(letter)))
                v = fence_literal(v);
            // Written as a subtraction because limit may be kGrow, the largest size_t, where
            // adding the two sizes to compare them could wrap.
            if (v.size() > limit || used() > limit - v.size()) abort_interp();
            if (qm) qmark = out.size();
            // The fence bytes keep their value even while metabit is on, or shell_literalise would
            // no longer recognise them.
            for (char ch : v)
                out += metabit && ch != kLitOpen && ch != kLitClose ? static_cast<char>(ch | 0x80)
                                                                    : ch;
            continue;
        }
        if (raw) {
            // The backslash and its partner are copied together, so that the partner is not read
            // as the start of an escape: \% stays \% in a pattern.
            if (*pattern == '\\' && pattern[1]) put(*pattern++);
            put(*pattern++);
            continue;
        }
        if (*pattern == '^' && pattern[1]) {
            // ^ with a letter gives the control character, as in ^A, where 65 & 31 is 1. ^? is
            // DEL, while ^( and ^) produce no output and switch the top bit of later characters on
            // and off.
            char ch = pattern[1];
            pattern += 2;
            if (ch == '?')
                put('\177');
            else if (ch == '(')
                metabit = true;
            else if (ch == ')')
                metabit = false;
            else
                put(static_cast<char>(ch & 31));
            continue;
        }
        if (*pattern == '\\' && pattern[1]) {
            char ch = pattern[1];
            pattern += 2;
            switch (ch) {
            case 'b':
                put('\b');
                break;
            case 'f':
                put('\f');
                break;
            case 'n':
                put('\n');
                break;
            case 'r':
                put('\r');
                break;
            case 't':
                put('\t');
                break;
            default:
                // Reads up to three octal digits: \101 goes 1, 8, 65 and gives A. A value above
                // 255 keeps only its low byte.
                if (ch >= '0' && ch <= '7') {
                    int val = ch - '0';
                    for (int i = 0; i < 2 && *pattern >= '0' && *pattern <= '7'; i++)
                        val = val * 8 + (*pattern++ - '0');
                    put(static_cast<char>(val));
                } else
                    put(ch);
            }
            continue;
        }
        put(*pattern++);
    }
    // %? puts in a blank, and the last one becomes a line end when the result is longer than 79
    // bytes, so a long line is broken there and a short one stays whole.
    if (qmark != std::string::npos && used() > 79) out[qmark] = '\n';
    return pattern;
}

// size counts the closing NUL, so the text may have size - 1 bytes; longer text ends in
// abort_interp and is not cut. The result points at the stopper that ended the expansion, or at
// the end of the template.
const char* dointerp(char* dest, int size, const char* templ, const char* stoppers) {
    if (size < 1) abort_interp();
    std::string out;
    const char* rest = dointerp_impl(out, static_cast<size_t>(size - 1), templ, stoppers, false);
    memcpy(dest, out.c_str(), out.size() + 1);
    return rest;
}

char* interp(char* dest, int size, const char* templ) {
    dointerp(dest, size, templ, nullptr);
    return dest;
}

// For text with no fixed bound. The nesting limit still applies, and so does the limit on a
// %`command` inside the template.
std::string interp_grow(const char* templ) {
    std::string out;
    dointerp_impl(out, kGrow, templ, nullptr, false);
    return out;
}

// Expands a template that is itself a shell command. The length is tested twice, since the quoting
// added by shell_literalise can push a text that fitted over the limit.
std::string shell_interp(const char* templ, const char* raw, size_t size) {
    if (size < 1) abort_interp();
    ShellTemplate mode(raw);
    std::string out;
    dointerp_impl(out, size - 1, templ, nullptr, false);
    out = shell_literalise(out.c_str());
    if (out.size() >= size) abort_interp();
    return out;
}

// A leading ~, ~user or $NAME of an expanded path; an unknown user gives "".
static std::string expand_path_start(const char* buf) {
    static std::string last_user, last_dir;
    if (buf[0] == '~') {
        const char* rest = buf + 1;
        if (!*rest || *rest == '/') return interp_state().homedir + rest;
        std::string user;
        while (isalnum(static_cast<unsigned char>(*rest)))
            user += *rest++;
        // Remembers the last user found, so repeated paths under the same home need one lookup. An
        // unknown name is not stored and is looked up and reported anew next time.
        if (user != last_user || last_user.empty()) {
            struct passwd* pw = getpwnam(user.c_str());
            if (!pw) {
                printf("%s is an unknown user. Using default.\n", user.c_str());
                return "";
            }
            last_user = user;
            last_dir = pw->pw_dir;
        }
        return last_dir + rest;
    }
    if (buf[0] == '$') {
        const char* p = buf + 1;
        std::string name;
        const char* rest;
        if (*p == '{') {
            const char* close = strchr(p, '}');
            // Without a closing brace the text is returned as it is. A setting that is found
            // nowhere becomes empty, with the rest of the path kept.
            if (!close) return buf;
            name.assign(p + 1, close);
            rest = close + 1;
        } else {
            while (isalnum(static_cast<unsigned char>(*p)))
                name += *p++;
            rest = p;
        }
        if (!name.empty()) {
            const char* v = getval(name.c_str(), "");
            return std::string(v ? v : "") + rest;
        }
    }
    return buf;
}

// The result lies in a static buffer that the next call overwrites, so copy it if it must last. %o
// calls back into this function through org_name; the expansion is therefore built in a local
// buffer and copied to the static one last.
char* filexp(const char* templ) {
    static char filename[CBUFLEN];
    char buf[CBUFLEN];
    interp(buf, sizeof buf, templ);
    safecpy(filename, expand_path_start(buf).c_str(), sizeof filename);
    return filename;
}

std::string shell_filexp(const char* templ, const char* raw) {
    // ~ and $ are looked for after the quoting. A fenced value at the front starts with a quote by
    // then, so a ~ inside it is not taken for a home directory.
    std::string r = expand_path_start(shell_interp(templ, raw, CBUFLEN).c_str());
    if (r.size() >= CBUFLEN) r.resize(CBUFLEN - 1);
    return r;
}

// Takes lines such as "value EDITOR vi -w": the name is the first word and the value is the rest
// of the line, inner blanks included. Lines that do not start with value are ignored. The line is
// changed in place, as its line end is cut off.
void ruv_rc_do_line(char* line) {
    size_t n = strlen(line);
    if (n && line[n - 1] == '\n') line[--n] = '\0';
    char* p = line;
    while (isspace(static_cast<unsigned char>(*p)))
        p++;
    if (strncmp(p, "value", 5) != 0) return;
    p += 5;
    while (isspace(static_cast<unsigned char>(*p)))
        p++;
    if (!*p) {
        fputs(".vonkrc: value line without arguments\n", stdout);
        return;
    }
    char* name = p;
    while (*p && !isspace(static_cast<unsigned char>(*p)))
        p++;
    std::string nm(name, p);
    while (isspace(static_cast<unsigned char>(*p)))
        p++;
    if (!*p) {
        printf(".vonkrc: value line with one argument:\n%s\n", line);
        return;
    }
    // The two lists are parallel and ruvrc_num must match their length, because getval uses one
    // index for both. Adding here may move stored strings, so pointers got from getval before this
    // may no longer hold.
    interp_state().ruvrc_names.push_back(nm);
    interp_state().ruvrc_values.emplace_back(p);
    interp_state().ruvrc_num++;
}

void ruv_rc_init() {
    // Copied into a string because the buffer behind filexp is shared, and the name is used again
    // in the warning below.
    std::string fname = filexp(getval("VONKRC", dflt::VONKRC));
    FILE* fp = fopen(fname.c_str(), "r");
    if (!fp) return;
    fputs("\nWARNING!\nThe .vonkrc file is no longer supported.\n", stdout);
    fputs("Please use the online configuration editor instead.\n", stdout);
    fputs("To use this editor, type the 'e' key at the old newsgroup", stdout);
    fputs(" selector\nor the group scan mode.\n", stdout);
    printf("To remove this warning, remove the file %s\n", fname.c_str());
    get_anything();
    eat_typeahead();
    // The warning is shown whenever the file can be opened, but its lines count only if USEVONKRC
    // reads as a number other than zero.
    if (atoi(getval("USEVONKRC", dflt::USEVONKRC)) != 0) {
        char line[1024];
        while (fgets(line, 1021, fp))
            ruv_rc_do_line(line);
    }
    fclose(fp);
}

} // namespace vonk
