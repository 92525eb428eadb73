// test and "[": evaluate a conditional expression for shell scripts and
// answer through the exit status alone.  Kept free of the C++ library so
// that starting it costs no more than starting any small C program, since
// scripts run it in tight loops.
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libintl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The locale and the catalogue are only needed for what gets printed, and
// evaluating an expression never depends on them (strings compare byte for
// byte), so they are set up on the first message: a script's hundreds of
// silent tests do not each pay for loading the locale.
const char* translate(const char* text) {
    static bool ready = false;
    if (!ready) {
        std::setlocale(LC_ALL, "");
        bindtextdomain("cottar", "/usr/share/locale");
        textdomain("cottar");
        ready = true;
    }
    return gettext(text);
}

// Marks a text for translation where it is used. The first use in a run sets up the locale.
#define _(text) translate(text)

// Exit statuses in the shell's sense, where 0 is true. A syntax error ends with the same status as
// a false expression, so the message on stderr is what tells them apart.
constexpr int test_true = 0;
constexpr int test_false = 1;
constexpr int test_failure = 1;

// Deep enough for any hand-written script, shallow enough for any stack.
constexpr int max_nesting = 1000;

// State shared by the whole parser. pos is the index of the next unread argument and argc_ is one
// past the last operand, with the closing "]" of "[" already left out. nesting counts the
// parentheses now open.
char** argv_;
int argc_;
int pos;
int nesting;

// noreturn lets functions with a result end in this call, as three_arguments does. The format
// attribute has the compiler check the arguments against literal formats.
[[noreturn]] void test_syntax_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

void test_syntax_error(const char* format, ...) {
    std::fprintf(stderr, "%s: ", argv_[0]);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::exit(test_failure);
}

// Pass true when the grammar requires another argument, so that argv_[pos] can be read right after
// the call. With false, pos may end up equal to argc_, and the caller has to test for that.
void advance(bool need_more) {
    ++pos;
    if (need_more && pos >= argc_) test_syntax_error("%s", _("argument expected\n"));
}

[[noreturn]] void beyond() {
    test_syntax_error("%s", _("argument expected\n"));
}

bool is(const char* text, const char* word) {
    return std::strcmp(text, word) == 0;
}

// Blanks, an optional sign right before the digits, digits, blanks.  A value
// that does not fit in a long is no integer rather than a wrapped one.
bool parse_integer(const char* text, long* value) {
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Rejects an empty text, a lone sign and a blank between sign and digits, such as "- 5".
    if (*p < '0' || *p > '9') return false;
    long result = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        int digit = *p - '0';
        // Tests before multiplying, because signed overflow is undefined. With a 64-bit long and
        // 922337203685477580 read so far, a next digit 7 passes, since (LONG_MAX - 7) / 10 is that
        // same number, while 8 lowers the limit by one and fails. Negative values are built up
        // below zero so that LONG_MIN, which has no positive counterpart, can be read.
        if (negative ? result < (LONG_MIN + digit) / 10 : result > (LONG_MAX - digit) / 10)
            return false;
        result = result * 10 + (negative ? -digit : digit);
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    // "12x" is refused as a whole. *value is written on success alone.
    if (*p != '\0') return false;
    *value = result;
    return true;
}

long integer_operand(const char* text, const char* where, const char* op) {
    long value;
    if (!parse_integer(text, &value)) {
        char place[64];
        // Joins the position and the operator, as in "before -eq", for the message. snprintf cuts
        // the text if a translation is too long for the buffer.
        std::snprintf(place, sizeof place, "%s%s", where, op);
        test_syntax_error(_("integer expression expected %s\n"), place);
    }
    return value;
}

// Follows symbolic links. An empty name and any failure of stat, not just a missing file, count as
// no such file, which makes the file operators false without a message.
bool file_status(const char* name, struct stat* status) {
    return name[0] != '\0' && stat(name, status) == 0;
}

// Asked of the system once and then kept, since one expression may test it for several files.
uid_t effective_uid() {
    static bool known = false;
    static uid_t uid;
    if (!known) {
        uid = geteuid();
        known = true;
    }
    return uid;
}

bool in_group(gid_t gid) {
    if (gid == getegid()) return true;
    // With size 0 getgroups returns just the count. Should the second call fail, count becomes -1,
    // the loop doesn't run and the answer is false, the same as when no memory is left.
    int count = getgroups(0, nullptr);
    if (count <= 0) return false;
    gid_t* groups = static_cast<gid_t*>(std::malloc(sizeof(gid_t) * static_cast<size_t>(count)));
    if (!groups) return false;
    count = getgroups(count, groups);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = groups[i] == gid;
    std::free(groups);
    return found;
}

// mode_bit is 4 (read), 2 (write) or 1 (execute).
bool access_allowed(const char* name, unsigned mode_bit) {
    // Works from the mode bits and the effective ids. One class of bits decides: an owner without
    // the read bit is refused even if the group or others have it. For mode 0640 and a group
    // member, the shift by 3 leaves 4 in the low digit, so reading is allowed and writing is not.
    struct stat status;
    if (!file_status(name, &status)) return false;
    uid_t uid = effective_uid();
    if (uid == 0) {
        // Root may read and write whatever the mode says, but needs at least one execute bit to
        // execute. Without one, the class test below also finds none.
        if (mode_bit != 1) return true;
        if (status.st_mode & 0111) return true;
    }
    unsigned shift = 0;
    if (status.st_uid == uid)
        shift = 6;
    else if (in_group(status.st_gid))
        shift = 3;
    return (status.st_mode >> shift) & mode_bit;
}

// -a and -o are left out on purpose of the grammar: they join whole terms and are handled by
// and_list and or_list.
bool is_binop(const char* text) {
    static const char* const ops[] = {"=",   "!=",  "-nt", "-ot", "-ef", "-eq",
                                      "-ne", "-lt", "-le", "-gt", "-ge"};
    for (const char* op : ops)
        if (is(text, op)) return true;
    return false;
}

bool is_unop_letter(char c) {
    // strchr also finds the terminating zero, so the test for '\0' keeps an empty letter from
    // passing as an operator.
    return c != '\0' && std::strchr("abcdefgkLhprsStuwxOGnz", c);
}

bool is_single_dash_letter(const char* text) {
    // Each test guards the next, so "" and "-" are not read past their end.
    return text[0] == '-' && text[1] != '\0' && text[2] == '\0';
}

bool expr();

// Expects pos on the left operand, or on the "-l" before it when left_is_length is set, and leaves
// it after the right operand. The caller has already seen that the operator and a right operand
// are there.
bool binary_operator(bool left_is_length) {
    if (left_is_length) {
        advance(false);
        if (pos + 1 >= argc_ || !is_binop(argv_[pos + 1]) || pos + 2 >= argc_)
            test_syntax_error(_("%s: binary operator expected\n"),
                              pos + 1 < argc_ ? argv_[pos + 1] : argv_[pos]);
    }
    int op = pos + 1;
    // "-l" on the right is a length marker only if a string follows it; in "x = -l" it is the
    // operand. In "3 -eq -l abc" the operator is argument 2 of argc_ 5, so right becomes "abc",
    // pos moves to 5, and the strlen of 3 makes the result true.
    bool right_is_length = op < argc_ - 2 && is(argv_[op + 1], "-l");
    const char* left = argv_[op - 1];
    const char* right = right_is_length ? argv_[op + 2] : argv_[op + 1];
    const char* name = argv_[op];
    pos = op + (right_is_length ? 3 : 2);

    if (is(name, "-eq") || is(name, "-ne") || is(name, "-lt") || is(name, "-le") ||
        is(name, "-gt") || is(name, "-ge")) {
        // Lengths are cast to long so that both sides compare as signed numbers, negative operands
        // included.
        long l = left_is_length ? static_cast<long>(std::strlen(left))
                                : integer_operand(left, _("before "), name);
        long r = right_is_length ? static_cast<long>(std::strlen(right))
                                 : integer_operand(right, _("after "), name);
        if (is(name, "-eq")) return l == r;
        if (is(name, "-ne")) return l != r;
        if (is(name, "-lt")) return l < r;
        if (is(name, "-le")) return l <= r;
        if (is(name, "-gt")) return l > r;
        return l >= r;
    }
    if (is(name, "-nt") || is(name, "-ot")) {
        if (left_is_length || right_is_length)
            test_syntax_error("%s", is(name, "-nt") ? _("-nt does not accept -l\n")
                                                    : _("-ot does not accept -l\n"));
        struct stat a, b;
        // If either file is missing, both -nt and -ot are false. Times are compared in whole
        // seconds, so files changed within the same second are neither newer nor older.
        if (!file_status(left, &a) || !file_status(right, &b)) return false;
        return is(name, "-nt") ? a.st_mtime > b.st_mtime : a.st_mtime < b.st_mtime;
    }
    if (is(name, "-ef")) {
        if (left_is_length || right_is_length)
            test_syntax_error("%s", _("-ef does not accept -l\n"));
        struct stat a, b;
        if (!file_status(left, &a) || !file_status(right, &b)) return false;
        // True for hard links to one file, and for a symbolic link and its target, as stat follows
        // links.
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }
    // = and !=: a length marker has no meaning for strings, so it is skipped
    // and the texts themselves are compared.
    bool equal = is(left, right);
    return is(name, "=") ? equal : !equal;
}

// Expects pos on an operator that the caller has checked with is_unop_letter, and leaves it after
// the operand.
bool unary_operator() {
    char op = argv_[pos][1];
    // -t is handled apart because its operand may be absent, in which case stdout is tested. If an
    // argument does follow, it is taken as the descriptor, so "-t -a x" is a syntax error.
    if (op == 't') {
        advance(false);
        long fd = 1;
        if (pos < argc_) {
            if (!parse_integer(argv_[pos], &fd))
                test_syntax_error(_("integer expression expected %s\n"), _("after -t"));
            advance(false);
        }
        // The range is tested before the cast: 4294967297 would otherwise be narrowed to another
        // number, usually 1, and test the wrong descriptor.
        return fd >= 0 && fd <= INT_MAX && isatty(static_cast<int>(fd));
    }
    advance(true);
    const char* name = argv_[pos];
    // The operand is consumed before the switch, so each return below leaves pos in the right
    // place.
    advance(false);
    struct stat status;
    switch (op) {
    // As a unary operator -a means the same as -e. It can't be confused with the joining -a, which
    // is looked for after a complete term.
    case 'a':
    case 'e':
        return file_status(name, &status);
    case 'r':
        return access_allowed(name, 4);
    case 'w':
        return access_allowed(name, 2);
    case 'x':
        return access_allowed(name, 1);
    case 'O':
        return file_status(name, &status) && status.st_uid == effective_uid();
    case 'G':
        return file_status(name, &status) && status.st_gid == getegid();
    case 'f':
        return file_status(name, &status) &&
               (S_ISREG(status.st_mode) || (status.st_mode & S_IFMT) == 0);
    case 'd':
        return file_status(name, &status) && S_ISDIR(status.st_mode);
    case 's':
        return file_status(name, &status) && status.st_size > 0;
    case 'S':
        return file_status(name, &status) && S_ISSOCK(status.st_mode);
    case 'c':
        return file_status(name, &status) && S_ISCHR(status.st_mode);
    case 'b':
        return file_status(name, &status) && S_ISBLK(status.st_mode);
    case 'p':
        return file_status(name, &status) && S_ISFIFO(status.st_mode);
    case 'L':
    case 'h':
        // lstat looks at the link itself, so a link whose target is gone still counts.
        return name[0] != '\0' && lstat(name, &status) == 0 && S_ISLNK(status.st_mode);
    case 'u':
        return file_status(name, &status) && (status.st_mode & S_ISUID);
    case 'g':
        return file_status(name, &status) && (status.st_mode & S_ISGID);
    case 'k':
        return file_status(name, &status) && (status.st_mode & S_ISVTX);
    case 'n':
        return name[0] != '\0';
    case 'z':
        return name[0] == '\0';
    }
    // Reached by a letter without a case. A letter added to is_unop_letter but not to the switch
    // would be accepted and silently give false.
    return false;
}

// Reads one operand of -a or -o. The order of the tests settles what is ambiguous: a binary
// operator in second place wins over a unary one in first place, so "-n = -n" compares two
// strings. An opening parenthesis is looked for before either.
bool term() {
    if (pos >= argc_) beyond();
    bool negated = false;
    // Each "!" flips the result, so "! ! x" equals "x". An argument must follow each one.
    while (pos < argc_ && is(argv_[pos], "!")) {
        advance(true);
        negated = !negated;
    }
    bool value;
    if (is(argv_[pos], "(")) {
        // Each open parenthesis adds a round of term, expr, or_list and and_list to the stack. The
        // limit turns very deep input into a message instead of a stack overflow.
        if (++nesting > max_nesting) test_syntax_error("%s", _("expression too deeply nested\n"));
        advance(true);
        value = expr();
        if (pos >= argc_) test_syntax_error("%s", _("')' expected\n"));
        if (!is(argv_[pos], ")")) test_syntax_error(_("')' expected, found %s\n"), argv_[pos]);
        advance(false);
        --nesting;
    } else if (argc_ - pos >= 3 && is_binop(argv_[pos + 1])) {
        value = binary_operator(false);
    } else if (argc_ - pos >= 4 && is(argv_[pos], "-l") && is_binop(argv_[pos + 2])) {
        value = binary_operator(true);
    } else if (is_single_dash_letter(argv_[pos])) {
        if (!is_unop_letter(argv_[pos][1]))
            test_syntax_error(_("%s: unary operator expected\n"), argv_[pos]);
        value = unary_operator();
    } else {
        // Any other argument is a plain string, true if not empty. This includes longer words with
        // a dash, such as "-foo".
        value = argv_[pos][0] != '\0';
        advance(false);
    }
    return negated ? !value : value;
}

// -a and -o are evaluated on both sides whatever the left side gave, so a
// syntax error on the right is never hidden.  Loops rather than recursion
// keep long chains off the stack.
bool and_list() {
    bool value = term();
    while (pos < argc_ && is(argv_[pos], "-a")) {
        advance(false);
        // Parsed into a variable first; written directly after &&, a false left side would skip
        // the call and leave pos in front of the right term.
        bool right = term();
        value = value && right;
    }
    return value;
}

bool or_list() {
    // Going through and_list makes -a bind tighter than -o: in "x -o y -a z" the pair y, z is
    // joined first.
    bool value = and_list();
    while (pos < argc_ && is(argv_[pos], "-o")) {
        advance(false);
        bool right = and_list();
        value = value || right;
    }
    return value;
}

bool expr() {
    if (pos >= argc_) beyond();
    return or_list();
}

// A single argument is a string test even if it looks like an operator, so "!" and "-n" alone are
// true. -t is the exception and tests stdout.
bool one_argument() {
    const char* arg = argv_[pos];
    advance(false);
    if (is(arg, "-t")) return isatty(1);
    return arg[0] != '\0';
}

bool two_arguments() {
    if (is(argv_[pos], "!")) {
        advance(false);
        return !one_argument();
    }
    if (is_single_dash_letter(argv_[pos])) {
        if (!is_unop_letter(argv_[pos][1]))
            test_syntax_error(_("%s: unary operator expected\n"), argv_[pos]);
        return unary_operator();
    }
    beyond();
}

bool three_arguments() {
    if (is(argv_[pos], "!")) {
        advance(false);
        return !two_arguments();
    }
    // The operator in the middle decides before the outer arguments are looked at, so "( = ("
    // compares strings instead of opening a parenthesis.
    if (is_binop(argv_[pos + 1])) return binary_operator(false);
    if (is(argv_[pos + 1], "-a") || is(argv_[pos + 1], "-o") || argv_[pos][0] == '(') return expr();
    test_syntax_error(_("%s: binary operator expected\n"), argv_[pos + 1]);
}

// Picks the rule by the number of arguments, so that short expressions stay clear even when an
// operand looks like an operator. The rules may return with arguments left over; main tests for
// that. A count of zero doesn't get here, as main answers it first.
bool posixtest(int count) {
    switch (count) {
    case 1:
        return one_argument();
    case 2:
        return two_arguments();
    case 3:
        return three_arguments();
    case 4:
        // Negates the three-argument rule, which settles the remaining arguments by their count
        // and not by the general grammar.
        if (is(argv_[pos], "!")) {
            advance(false);
            return !three_arguments();
        }
        return expr();
    default:
        return expr();
    }
}

// Output is buffered, so a full disk may show up no earlier than the flush in fclose. Both the
// earlier error flag and the result of closing are therefore looked at.
void close_stdout() {
    if (std::ferror(stdout)) {
        std::fprintf(stderr, "%s: %s\n", argv_[0], _("write error"));
        std::exit(test_failure);
    }
    if (std::fclose(stdout) != 0) {
        // Saved at once, since translating and printing the message may change errno.
        int saved = errno;
        std::fprintf(stderr, "%s: %s: %s\n", argv_[0], _("write error"), std::strerror(saved));
        std::exit(test_failure);
    }
}

void usage() {
    std::printf(_("Usage: %s EXPRESSION\n  or:  [ EXPRESSION ]\n  or:  %s OPTION\n"), argv_[0],
                argv_[0]);
    // gettext looks the text up as one whole string, so any change here, even to a blank, loses
    // its translation until the catalogues are updated.
    std::fputs(_("Exit with the status determined by EXPRESSION.\n"
                 "\n"
                 "  --help      display this help and exit\n"
                 "  --version   output version information and exit\n"
                 "\n"
                 "EXPRESSION is true or false and sets exit status.  It is one of:\n"
                 "\n"
                 "  ( EXPRESSION )               EXPRESSION is true\n"
                 "  ! EXPRESSION                 EXPRESSION is false\n"
                 "  EXPRESSION1 -a EXPRESSION2   both EXPRESSION1 and EXPRESSION2 are true\n"
                 "  EXPRESSION1 -o EXPRESSION2   either EXPRESSION1 or EXPRESSION2 is true\n"
                 "\n"
                 "  [-n] STRING          the length of STRING is nonzero\n"
                 "  -z STRING            the length of STRING is zero\n"
                 "  STRING1 = STRING2    the strings are equal\n"
                 "  STRING1 != STRING2   the strings are not equal\n"
                 "\n"
                 "  INTEGER1 -eq INTEGER2   INTEGER1 is equal to INTEGER2\n"
                 "  INTEGER1 -ge INTEGER2   INTEGER1 is greater than or equal to INTEGER2\n"
                 "  INTEGER1 -gt INTEGER2   INTEGER1 is greater than INTEGER2\n"
                 "  INTEGER1 -le INTEGER2   INTEGER1 is less than or equal to INTEGER2\n"
                 "  INTEGER1 -lt INTEGER2   INTEGER1 is less than INTEGER2\n"
                 "  INTEGER1 -ne INTEGER2   INTEGER1 is not equal to INTEGER2\n"
                 "\n"
                 "  FILE1 -ef FILE2   FILE1 and FILE2 have the same device and inode numbers\n"
                 "  FILE1 -nt FILE2   FILE1 is newer (modification date) than FILE2\n"
                 "  FILE1 -ot FILE2   FILE1 is older than FILE2\n"
                 "\n"
                 "  -b FILE     FILE exists and is block special\n"
                 "  -c FILE     FILE exists and is character special\n"
                 "  -d FILE     FILE exists and is a directory\n"
                 "  -e FILE     FILE exists\n"
                 "  -f FILE     FILE exists and is a regular file\n"
                 "  -g FILE     FILE exists and is set-group-ID\n"
                 "  -G FILE     FILE exists and is owned by the effective group ID\n"
                 "  -k FILE     FILE exists and has its sticky bit set\n"
                 "  -L FILE     FILE exists and is a symbolic link\n"
                 "  -O FILE     FILE exists and is owned by the effective user ID\n"
                 "  -p FILE     FILE exists and is a named pipe\n"
                 "  -r FILE     FILE exists and is readable\n"
                 "  -s FILE     FILE exists and has a size greater than zero\n"
                 "  -S FILE     FILE exists and is a socket\n"
                 "  -t [FD]     file descriptor FD (stdout by default) is opened on a terminal\n"
                 "  -u FILE     FILE exists and its set-user-ID bit is set\n"
                 "  -w FILE     FILE exists and is writable\n"
                 "  -x FILE     FILE exists and is executable\n"
                 "\n"
                 "Beware that parentheses need to be escaped (e.g., by backslashes) for shells.\n"
                 "INTEGER may also be -l STRING, which evaluates to the length of STRING.\n"
                 "\n"
                 "Report bugs to the Orsk cottar maintainers.\n"),
               stdout);
}

void version() {
    std::printf("%s (%s) %s\n", "test", "Orsk cottar", "2.0");
    std::fputs(_("Written by the Orsk cottar authors.\n"
                 "\n"
                 "Copyright (C) Orsk.\n"
                 "This is free software; see the source for copying conditions.  There is NO\n"
                 "warranty; not even for MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.\n"),
               stdout);
}

// "--h" and "--vers" count too: any non-empty prefix after "--".
bool is_long_option(const char* arg, const char* name) {
    // A bare "--" is no option and is evaluated as a string.
    if (arg[0] != '-' || arg[1] != '-' || arg[2] == '\0') return false;
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): strncmp stops at name's end
    return std::strncmp(arg + 2, name, std::strlen(arg + 2)) == 0;
}

} // namespace

int main(int argc, char** argv) {
    // Set before anything can fail, because the error messages print argv_[0].
    argv_ = argv;

    if (is(argv[0], "[")) {
        // Drops the closing bracket from the count, after which argv[argc] is the last argument.
        // For "[ x ]" argc goes from 3 to 2 and argv[2] must be "]". With nothing between the
        // brackets the answer is false before the bracket is looked at.
        --argc;
        if (argc < 2) return test_failure;
        if (!is(argv[argc], "]")) test_syntax_error("%s", _("missing `]'\n"));
    }
    argc_ = argc;
    // No expression at all is false, without a message.
    if (argc <= 1) return test_failure;

    // Options count only as the sole argument, so "--help = x" is still a comparison. Since "]" is
    // already dropped, "[ --help ]" prints the help too.
    if (argc == 2) {
        if (is_long_option(argv[1], "help")) {
            usage();
            return 0;
        }
        if (is_long_option(argv[1], "version")) {
            version();
            close_stdout();
            return 0;
        }
    }

    pos = 1;
    bool value = posixtest(argc - 1);
    // Catches what the grammar did not consume. For "a = b c" the comparison ends with pos at 4
    // while argc_ is 5, so the extra word is an error and not silently ignored.
    if (pos != argc_) test_syntax_error("%s", _("too many arguments\n"));
    return value ? test_true : test_false;
}
