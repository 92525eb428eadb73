// install: copy files while setting their mode, owner and group, or create
// directories with all their parents.
#include "closeout.h"
#include "copy.h"
#include "makepath.h"
#include "modechange.h"
#include "pathname.h"
#include "report.h"
#include "xstrtol.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <grp.h>
#include <new>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace install;

namespace {

constexpr const char* package = "Orsk brandel";
constexpr const char* version = "4.0";

struct settings {
    // This default serves installed files and the directories made by -d alike.
    mode_t mode = 0755;
    // An id of -1 tells chown and fchown to leave that id as it is, so an owner or group not asked
    // for needs no branch of its own.
    uid_t owner = static_cast<uid_t>(-1);
    gid_t group = static_cast<gid_t>(-1);
    bool strip = false;
    bool directories = false;
    bool leading_dirs = false;
    // parse_options fills in the verbose and timestamp flags; the backup type is set by run, once
    // the whole command line has been read.
    cp_options copy;
};

// Shared by the whole program: parse_options, apply_attributes and run write it before the first
// operand is handled, and the install steps only read it.
settings opts;

// The last field is what getopt_long returns, so long and short spellings meet in one switch.
// Adding 256 keeps --help (104 + 256 = 360) and --version (374) outside the range of a character,
// apart from -v. The all-null entry ends the table and must stay last.
const option long_options[] = {
    {"backup", no_argument, nullptr, 'b'},
    {"directory", no_argument, nullptr, 'd'},
    {"group", required_argument, nullptr, 'g'},
    {"mode", required_argument, nullptr, 'm'},
    {"owner", required_argument, nullptr, 'o'},
    {"preserve-timestamps", no_argument, nullptr, 'p'},
    {"strip", no_argument, nullptr, 's'},
    {"suffix", required_argument, nullptr, 'S'},
    {"verbose", no_argument, nullptr, 'v'},
    {"version-control", required_argument, nullptr, 'V'},
    {"help", no_argument, nullptr, 'h' + 256},
    {"version", no_argument, nullptr, 'v' + 256},
    {nullptr, 0, nullptr, 0},
};

// Like report, then ends the program with the given status: only the
// program itself ends, its support code returns its failures.
[[noreturn]] __attribute__((format(printf, 3, 4))) void fatal(int status, int errnum,
                                                              const char* format, ...) {
    va_list args;
    va_start(args, format);
    vreport(errnum, format, args);
    va_end(args);
    // exit flushes the stdio streams but does not unwind the stack, so no destructor of a caller's
    // local runs.
    std::exit(status);
}

[[noreturn]] void try_help() {
    std::fprintf(stderr, _("Try `%s --help' for more information.\n"), program_name);
    std::exit(1);
}

// Only the first piece goes through printf and has conversions, one program_name for each %s; the
// others are plain text to fputs. Nothing is checked here: run calls close_stdout afterwards,
// which finds a failed write.
void usage() {
    std::printf(_("Usage: %s [OPTION]... SOURCE DEST           (1st format)\n"
                  "  or:  %s [OPTION]... SOURCE... DIRECTORY   (2nd format)\n"
                  "  or:  %s -d [OPTION]... DIRECTORY...       (3rd format)\n"),
                program_name, program_name, program_name);
    std::fputs(_("In the first two formats, copy SOURCE to DEST or multiple SOURCE(s) to\n"
                 "the existing DIRECTORY, while setting permission modes and owner/group.\n"
                 "In the third format, create all components of the given DIRECTORY(ies).\n"
                 "\n"),
               stdout);
    std::fputs(
        _("  -b, --backup                 make backup before removal\n"
          "  -c                           (ignored)\n"
          "  -d, --directory              treat all arguments as directory names; create all\n"
          "                                 components of the specified directories\n"
          "  -D                           create all leading components of DEST except the last,\n"
          "                                 then copy SOURCE to DEST;  useful in the 1st format\n"
          "  -g, --group=GROUP            set group ownership, instead of process' current group\n"
          "  -m, --mode=MODE              set permission mode (as in chmod), instead of rwxr-xr-x\n"
          "  -o, --owner=OWNER            set ownership (super-user only)\n"
          "  -p, --preserve-timestamps    apply access/modification times of SOURCE files\n"
          "                                 to corresponding destination files\n"
          "  -s, --strip                  strip symbol tables, only for 1st and 2nd formats\n"
          "  -S, --suffix=SUFFIX          override the usual backup suffix\n"
          "  -v, --verbose                print the name of each directory as it is created\n"
          "  -V, --version-control=WORD   override the usual version control\n"
          "      --help                   display this help and exit\n"
          "      --version                output version information and exit\n"
          "\n"),
        stdout);
    std::fputs(_("The backup suffix is ~, unless set with SIMPLE_BACKUP_SUFFIX.  The\n"
                 "version control may be set with VERSION_CONTROL, values are:\n"
                 "\n"
                 "  t, numbered     make numbered backups\n"
                 "  nil, existing   numbered if numbered backups exist, simple otherwise\n"
                 "  never, simple   always make simple backups\n"
                 "\n"
                 "Report bugs to the Orsk brandel maintainers.\n"),
               stdout);
}

// An owner or group given as a number counts only when the whole text is
// one: a mistyped name such as "0wner" must not quietly mean root.
bool whole_number(const char* text, unsigned long limit, unsigned long* value) {
    // Empty text, a sign or a leading blank stops here, before xstrtol sees it. The cast is needed
    // because isdigit is undefined for a negative char.
    if (!std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    long number = 0;
    const char* end = nullptr;
    if (xstrtol(text, 0, &number, &end) != LONGINT_OK || *end != '\0') return false;
    // The limit itself is refused. Callers pass the id type's -1, which is 4294967295 for a 32-bit
    // id; accepting it would mean "leave unchanged" to fchown instead of naming an owner.
    if (number < 0 || static_cast<unsigned long>(number) >= limit) return false;
    *value = static_cast<unsigned long>(number);
    return true;
}

// The user database is asked first, so a user whose name is all digits wins over the id with that
// number. A name that is neither ends the program.
uid_t resolve_owner(const char* name) {
    struct passwd* entry = getpwnam(name);
    uid_t id;
    unsigned long number;
    if (entry) {
        // The entry lives in storage owned by the library, so the id is copied out before
        // endpwent.
        id = entry->pw_uid;
    } else if (whole_number(name, static_cast<uid_t>(-1), &number)) {
        id = static_cast<uid_t>(number);
    } else {
        endpwent();
        fatal(1, 0, _("invalid user `%s'"), name);
    }
    endpwent();
    return id;
}

// Works as resolve_owner does, with the group database: a name first, then a whole number,
// otherwise the program ends with status 1.
gid_t resolve_group(const char* name) {
    struct group* entry = getgrnam(name);
    gid_t id;
    unsigned long number;
    if (entry) {
        id = entry->gr_gid;
    } else if (whole_number(name, static_cast<gid_t>(-1), &number)) {
        id = static_cast<gid_t>(number);
    } else {
        endgrent();
        fatal(1, 0, _("invalid group `%s'"), name);
    }
    endgrent();
    return id;
}

// strip gets "--" so that a file name beginning with "-" stays a file name.
void strip_file(const char* path) {
    // Verbose lines still in the buffer must come out before anything strip prints.
    std::fflush(stdout);
    pid_t child = fork();
    if (child < 0) fatal(1, errno, "%s", _("fork system call failed"));
    if (child == 0) {
        execlp("strip", "strip", "--", path, static_cast<char*>(nullptr));
        // execlp returns only when it failed. Its errno is kept at once, since the calls that
        // build the message may change it.
        int saved = errno;
        std::fprintf(stderr, "%s: %s: %s\n", program_name, _("cannot run strip"),
                     std::strerror(saved));
        // _exit and not exit: the child must not run the parent's exit handlers or flush its
        // copies of the parent's stdio buffers.
        _exit(1);
    }
    int status;
    // A signal can interrupt the wait. Going on without a retry would let the caller reopen the
    // file while strip is still working on it.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// After strip the file at path may be a new one; reopen it without
// following links so the attributes land on what strip left there.
int reopen_after_strip(const char* path) {
    // Reading is enough, as changing owner, mode and times through a descriptor needs no write
    // access. O_NONBLOCK keeps the open from waiting for a writer if the name is now a FIFO.
    int desc = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (desc < 0) {
        report(errno, "%s", path);
        return -1;
    }
    struct stat status;
    // fstat leaves errno alone when it succeeds. Clearing it first lets the report tell a failed
    // fstat (its own error) from a file that is not regular (EINVAL).
    errno = 0;
    if (fstat(desc, &status) != 0 || !S_ISREG(status.st_mode)) {
        report(errno ? errno : EINVAL, "%s", path);
        close(desc);
        return -1;
    }
    return desc;
}

bool set_times_from(const char* source, int desc, const char* dest) {
    struct stat status;
    if (stat(source, &status) != 0) {
        report(errno, "%s", source);
        return false;
    }
    // Only whole seconds are carried over: a source modified at 100.75 gives 100.
    struct timespec times[2] = {{status.st_atime, 0}, {status.st_mtime, 0}};
    if (futimens(desc, times) != 0) {
        report(errno, "%s", dest);
        return false;
    }
    return true;
}

// Owner and group first, then the mode, so that set-id bits survive.
bool set_attributes(int desc, const char* dest) {
    int failure = 0;
    // Both calls are made even if the first fails, and one report covers them; when both fail, the
    // error of fchmod is the one shown. copy leaves the file with mode 0600, so it opens to others
    // only after the change of owner was tried.
    if (fchown(desc, opts.owner, opts.group) != 0) failure = errno;
    if (fchmod(desc, opts.mode) != 0) failure = errno;
    if (failure) {
        report(failure, "%s", dest);
        return false;
    }
    return true;
}

// Takes one file through copy, the optional strip, the attributes and the times, in that order.
// Everything after the copy works on a descriptor, except strip, which needs the name. Returns 0
// or 1, with the failure already reported.
int install_file_to_path(const char* source, const char* dest) {
    if (is_directory(source)) {
        report(0, _("`%s' is a directory"), source);
        return 1;
    }
    int desc = -1;
    if (copy(source, dest, opts.copy, &desc) != 0) return 1;
    if (opts.strip) {
        strip_file(dest);
        // strip may have put a new file under this name, so the descriptor from copy is given up
        // and a fresh one taken.
        if (close(desc) != 0) {
            report(errno, "%s", dest);
            return 1;
        }
        desc = reopen_after_strip(dest);
        if (desc < 0) return 1;
    }
    bool ok = set_attributes(desc, dest);
    // copy has set the times already, but strip writes the file anew, so they are set again as the
    // last change.
    if (ok && opts.copy.preserve_timestamps) ok = set_times_from(source, desc, dest);
    // close stands first in the condition so that it runs in every case; its error is reported
    // only when no earlier step has failed.
    if (close(desc) != 0 && ok) {
        report(errno, "%s", dest);
        ok = false;
    }
    return ok ? 0 : 1;
}

// The caller must have checked that directory is one; this only builds the name and hands it on.
int install_file_in_dir(const char* source, const char* directory) {
    std::string dest = path_join(directory, last_component(source));
    return install_file_to_path(source, dest.c_str());
}

int install_file_with_leading_dirs(const char* source, const char* dest) {
    std::string directory = dir_name(dest);
    // Parents get 0755 and not opts.mode, which is meant for the file: with -m 600 they could not
    // be searched. The owner and group given do apply to them.
    if (directory != "." && !is_directory(directory.c_str())) {
        const char* verbose = opts.copy.verbose ? _("creating directory `%s'") : nullptr;
        if (make_path(directory.c_str(), 0755, 0755, opts.owner, opts.group, verbose) != 0)
            return 1;
    }
    return install_file_to_path(source, dest);
}

// What the command line asks beyond the options kept in opts.
struct Request {
    const char* version_word = nullptr;
    const char* mode_text = nullptr;
    const char* owner_name = nullptr;
    const char* group_name = nullptr;
    bool make_backups = false;
    bool show_help = false;
    bool show_version = false;
};

Request parse_options(int argc, char** argv) {
    Request r;
    // Read before the loop, so that a -V on the command line replaces it.
    r.version_word = std::getenv("VERSION_CONTROL");
    int c;
    // A repeated option simply overwrites the earlier value. When the loop ends, getopt_long has
    // moved the operands behind the options and optind is the index of the first one; run depends
    // on that.
    while ((c = getopt_long(argc, argv, "bcsDdg:m:o:pvV:S:", long_options, nullptr)) != -1) {
        switch (c) {
        case 'b':
            // Only this asks for backups; -S and -V choose how they are named and have no effect
            // without it.
            r.make_backups = true;
            break;
        case 'c':
            break;
        case 's':
            opts.strip = true;
            break;
        case 'D':
            opts.leading_dirs = true;
            break;
        case 'd':
            opts.directories = true;
            break;
        case 'g':
            r.group_name = optarg;
            break;
        case 'm':
            r.mode_text = optarg;
            break;
        case 'o':
            r.owner_name = optarg;
            break;
        case 'p':
            opts.copy.preserve_timestamps = true;
            break;
        case 'v':
            opts.copy.verbose = true;
            break;
        case 'V':
            r.version_word = optarg;
            break;
        case 'S':
            simple_backup_suffix = optarg;
            break;
        case 'h' + 256:
            r.show_help = true;
            break;
        case 'v' + 256:
            r.show_version = true;
            break;
        default:
            // getopt_long has printed its own message about the bad option by now.
            try_help();
        }
    }
    return r;
}

// The mode, owner and group every installed file gets.
void apply_attributes(const Request& r) {
    if (r.mode_text) {
        std::vector<mode_change> changes;
        mode_status status = mode_compile(r.mode_text, changes);
        if (status == mode_status::invalid) fatal(1, 0, _("invalid mode `%s'"), r.mode_text);
        if (status == mode_status::no_memory) fatal(1, 0, "%s", _("virtual memory exhausted"));
        // Symbolic modes are worked out from 0, not from the default 0755: "u+x" gives 0100.
        opts.mode = mode_adjust(0, changes);
    }
    if (r.owner_name) opts.owner = resolve_owner(r.owner_name);
    if (r.group_name) opts.group = resolve_group(r.group_name);
}

// Installs the operands as the options say; non-zero when any failed.
int install_operands(char** files, int operands) {
    // Failures are gathered with |= in the loops, so one bad operand does not stop the ones after
    // it.
    int errors = 0;
    if (opts.directories) {
        // A null format keeps make_path quiet.
        const char* verbose = opts.copy.verbose ? _("creating directory `%s'") : nullptr;
        for (int i = 0; i < operands; ++i)
            errors |= make_path(files[i], opts.mode, opts.mode, opts.owner, opts.group, verbose);
    } else if (operands == 2) {
        // -D is tested first, so DEST is then taken as a file name even if a directory has that
        // name. The option plays no part with three or more operands.
        if (opts.leading_dirs)
            errors = install_file_with_leading_dirs(files[0], files[1]);
        else if (is_directory(files[1]))
            errors = install_file_in_dir(files[0], files[1]);
        else
            errors = install_file_to_path(files[0], files[1]);
    } else {
        // run has turned away the smaller counts, so there are at least three operands here and
        // the last is the target.
        const char* directory = files[operands - 1];
        if (!is_directory(directory)) {
            report(0, _("installing multiple files, but last argument (%s) is not a directory"),
                   directory);
            try_help();
        }
        for (int i = 0; i < operands - 1; ++i)
            errors |= install_file_in_dir(files[i], directory);
    }
    return errors;
}

// Settles everything that can be wrong with the command line before touching a file: the
// environment, the options, the backup type, the operand count, then mode, owner and group. Only
// then are the operands installed. Returns the exit status.
int run(int argc, char** argv) {
    program_name = argv[0];
    std::setlocale(LC_ALL, "");
    bindtextdomain("brandel", "/usr/share/locale");
    textdomain("brandel");
    // With no umask, the modes passed to open and mkdir are the modes the new files get.
    umask(0);

    // This has to come before parse_options, where -S overrides it.
    if (const char* suffix = std::getenv("SIMPLE_BACKUP_SUFFIX")) simple_backup_suffix = suffix;
    Request r = parse_options(argc, argv);

    if (r.show_version) {
        std::printf("install (%s) %s\n", package, version);
        return close_stdout() ? 0 : 1;
    }
    if (r.show_help) {
        usage();
        return close_stdout() ? 0 : 1;
    }
    if (opts.directories && opts.strip)
        fatal(1, 0, "%s", _("the strip option may not be used when installing a directory"));

    opts.copy.backup = none;
    if (r.make_backups) {
        // The word is looked at only when backups are wanted, so a bad VERSION_CONTROL does no
        // harm otherwise. get_version has reported the word when it gives no type.
        auto type = get_version(_("version control type"), r.version_word);
        if (!type) return 2;
        opts.copy.backup = *type;
    }

    int operands = argc - optind;
    // A single operand is enough only for -d; a copy needs a source and a destination.
    if (operands == 0 || (operands == 1 && !opts.directories)) {
        report(0, "%s", _("too few arguments"));
        try_help();
    }
    apply_attributes(r);

    int errors = install_operands(argv + optind, operands);
    // A lost verbose line makes the status 1 even if every file was installed.
    if (opts.copy.verbose && !close_stdout()) return 1;
    return errors ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    // The strings and vectors used throughout throw when memory runs out; this turns that into a
    // message and status 1.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        fatal(1, 0, "%s", _("virtual memory exhausted"));
    }
}
