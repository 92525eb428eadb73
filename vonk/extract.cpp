// The e command: finds what an article's body holds (a shell archive, a
// uuencoded or shipped file, data after a cut line) and unpacks it.
#include "respond.h"

#include "decode.h"
#include "final.h"
#include "head.h"
#include "intrp.h"
#include "nntp.h"
#include "settings.h"
#include "sw.h"
#include "term.h"
#include "util.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace vonk {

static bool shar_start(const char* line) {
    if (*line == '#' || *line == ':')
        return !strncmp(line + 1, "! /bin/sh", 9) || !strncmp(line + 1, "!/bin/sh", 8) ||
               (line[1] && !strncmp(line + 2, "This is ", 8));
    return !strncmp(line, "sed ", 4) || !strncmp(line, "cat ", 4) || !strncmp(line, "echo ", 5);
}

static bool shar_preamble(const char* line) {
    return *line == '#' || *line == ':' || !strncmp(line, "echo ", 5) || !strncmp(line, "sed ", 4);
}

static void run_extractor() {
    nntp_finishbody(2);
    std::string cmd = shell_interp(getval("EXSAVER", dflt::EXSAVER), "e");
    termlib_reset();
    resetty();
    doshell("/bin/sh", cmd.c_str());
    noecho_cbreak();
    termlib_init();
}

// A shell archive runs only when the user says so.
static bool shar_confirmed(CommandLine& line) {
    for (;;) {
        printf("Run shell archive through %s? [yn] ", reader_state().extractprog.c_str());
        fflush(stdout);
        eat_typeahead();
        getcmd(line);
        if (errno == EINTR || line.key() == '\f') {
            putchar('\n');
            continue;
        }
        break;
    }
    printcmd(line);
    putchar('\n');
    fflush(stdout);
    return line.key() == 'y';
}

static void decode_from(bool ship, const std::string& shown) {
    printf("Extracting %s file into %s:\n", ship ? "shipped" : "uuencoded", shown.c_str());
    fflush(stdout);
    reader_state().extractprog = "-";
    fseek(server_state().artfp, reader_state().savefrom, SEEK_SET);
    if (ship)
        unship(server_state().artfp);
    else {
        uud_start();
        uud_next_part(fetchlines(reader_state().art, SUBJ_LINE).c_str());
        uudecode(server_state().artfp);
    }
}

static std::string trimmed_end(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The e command's argument: the directory and, after a '|', the program;
// none repeats the last directory and program.
static std::string extract_target(const char* arg, bool& use_prog) {
    while (*arg == ' ')
        arg++;
    std::string line = filexp(arg);
    use_prog = false;
    if (line.empty()) {
        use_prog = reader_state().custom_extract;
        return reader_state().extractdest;
    }
    size_t bar = line.find('|');
    std::string dir = trimmed_end(line.substr(0, bar));
    if (bar != std::string::npos) {
        size_t p = line.find_first_not_of(' ', bar + 1);
        if (p != std::string::npos) reader_state().extractprog = line.substr(p);
        use_prog = true;
    }
    return dir;
}

// a relative directory is under SAVEDIR (or the working one without it)
static std::string absolute_extract_dir(const std::string& dir) {
    if (!dir.empty() && dir[0] == '/') return dir;
    std::string base = filexp(getval("SAVEDIR", dflt::SAVEDIR));
    if (makedir(base.c_str(), 0) != 0) base = switches().cwd;
    std::string out = dir.empty() ? base : base + "/" + dir;
    if (out[0] != '/') out = switches().cwd + "/" + out;
    return out;
}

// the next part of the file being decoded, wherever the user points
static void continue_decoding(const std::string& dir) {
    printf("Continuing %s:%s\n", caret_text(decode_state().decode_fname).c_str(),
           dir != reader_state().extractdest ? " (Ignoring conflicting directory)" : "");
    fflush(stdout);
    nntp_finishbody(2);
    fseek(server_state().artfp, reader_state().savefrom, SEEK_SET);
    if (decode_state().decode_type)
        unship(server_state().artfp);
    else {
        uud_next_part(fetchlines(reader_state().art, SUBJ_LINE).c_str());
        uudecode(server_state().artfp);
    }
}

// A shell archive starting at `at`: through the program, decoded when it
// holds an uuencoded file, else through UNSHAR once confirmed.
static void extract_shar(CommandLine& line, long at, bool use_prog, const std::string& shown) {
    reader_state().savefrom = at;
    fseek(server_state().artfp, at, SEEK_SET);
    if (use_prog) {
        printf("Extracting shar into %s using %s:\n", shown.c_str(),
               reader_state().extractprog.c_str());
        run_extractor();
        return;
    }
    char ahead[1024];
    while (fgets(ahead, sizeof ahead, server_state().artfp)) {
        if (!strncmp(ahead, "Xbegin ", 7)) {
            decode_from(false, shown);
            return;
        }
        if (!shar_preamble(ahead)) break;
    }
    printf("Extracting shar into %s:\n", shown.c_str());
    reader_state().extractprog = filexp(getval("UNSHAR", dflt::UNSHAR));
    if (shar_confirmed(line)) run_extractor();
}

// A shipped file ("$" after a cut line, or before a ship or cont line) or
// an uuencoded one starting with `text` at `at`: true when it was decoded.
static bool extract_encoded(const char* text, long at, bool cut_seen, const std::string& shown) {
    if (!strcmp(text, "$\n") || !strcmp(text, "$ f\n")) {
        long after = ftell(server_state().artfp);
        char next[1024];
        bool ship = cut_seen;
        if (!ship && fgets(next, sizeof next, server_state().artfp))
            ship = !strncmp(next, "ship ", 5) || !strncmp(next, "cont ", 5);
        if (ship) {
            reader_state().savefrom = at;
            decode_from(true, shown);
            return true;
        }
        fseek(server_state().artfp, after, SEEK_SET);
        return false;
    }
    if (!strcmp(text, "table\n") || !strncmp(text, "begin ", 6)) {
        reader_state().savefrom = at;
        decode_from(false, shown);
        return true;
    }
    return false;
}

// The body from savefrom: the first archive, encoded file or data after a
// cut line is unpacked into `shown`.
static void extract_from_body(CommandLine& line, bool use_prog, const std::string& shown) {
    nntp_finishbody(2);
    fseek(server_state().artfp, reader_state().savefrom, SEEK_SET);
    char text[1024];
    bool cut_seen = false;
    int others = 0;
    for (;;) {
        long at = ftell(server_state().artfp);
        if (!fgets(text, sizeof text, server_state().artfp)) break;
        unsigned char first = static_cast<unsigned char>(*text);
        if (first <= ' ' || first >= 127) continue;
        if (cut_seen && use_prog) {
            printf("Extracting data into %s using %s:\n", shown.c_str(),
                   reader_state().extractprog.c_str());
            run_extractor();
            return;
        }
        if (shar_start(text)) {
            extract_shar(line, at, use_prog, shown);
            return;
        }
        if (!use_prog && extract_encoded(text, at, cut_seen, shown)) return;
        if (cut_line(text)) {
            reader_state().savefrom = ftell(server_state().artfp);
            cut_seen = true;
            continue;
        }
        if (cut_seen || ++others >= 300) break;
    }
    if (use_prog)
        printf("Didn't find cut line for extraction to '%s'.\n",
               reader_state().extractprog.c_str());
    else
        fputs("Unable to determine type of file.\n", stdout);
}

void extract_article(CommandLine& line, const char* arg) {
    bool use_prog = false;
    std::string dir = extract_target(arg, use_prog);
    if (reader_state().extractprog.empty() || reader_state().extractprog == "-") use_prog = false;
    if (use_prog && decode_active()) decode_end();
    reader_state().custom_extract = use_prog;
    nntp_seekart(reader_state().savefrom);
    dir = absolute_extract_dir(dir);
    if (!use_prog && decode_active()) {
        continue_decoding(dir);
        return;
    }
    reader_state().extractdest = dir;
    if (makedir(dir.c_str(), 0) != 0) {
        int_count = int_count + 1;
        nntp_finishbody(2);
        return;
    }
    if (chdir(dir.c_str()) != 0) {
        printf("Can't chdir to directory %s\n", dir.c_str());
        sig_catcher(0);
    }
    char real[4096];
    std::string shown = getcwd(real, sizeof real) ? real : dir;
    extract_from_body(line, use_prog, shown);
}

} // namespace vonk
