// Settings lookup with defaults, the identity values, path expansion and
// the %-escape interpreter that expands every template of the reader.
#pragma once

#include "search.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace vonk {

// Who and where (set once at start-up by intrp_init, read by the
// %-escapes, the path expansion and the rest of the reader), the settings
// file's values, and the interpreter's own.  A fresh one is nothing known
// and no settings read.
struct InterpState {
    std::string homedir;            // the user's home directory
    std::string dotdir;             // where the reader's own files go (DOTDIR, else the home)
    std::string loginName;          // the user's login name
    std::string realname;           // the user's full name
    std::string phostname;          // the host name posts are made from
    std::string origdir;            // the directory the reader started in
    std::string spool;              // the news spool
    std::string threaddir;          // where thread files are found
    std::string overviewdir;        // where overview files are found
    std::string lib;                // the news system's library directory
    std::string ruvlib;             // the reader's library directory
    std::string tmpdir;             // where temporary files go
    std::string headname;           // the file a posting's header is made in
    uid_t newsuid = 0;              // the news system's user
    const char* newsadmin = "news"; // the news system's administrator
    std::string input_str;          // the last %"..." answer
    COMPEX cond_compex;             // a conditional's pattern
    COMPEX* bra_compex = nullptr;   // the pattern whose groups %0-%9 give
    // Runs the command of a %`command` escape in place of the shell when
    // set: the fuzzer's stand-in, so that no text it makes up reaches a
    // shell.
    std::string (*interp_command)(const char* command) = nullptr;
    std::vector<std::string> ruvrc_names;  // the settings file's names, the user's own last
    std::vector<std::string> ruvrc_values; // their values
    int ruvrc_num = 0;                     // the settings in ruvrc_names
    int user_ruvrc_num = 0;                // the settings below it give way to the environment
    int shell_depth = 0;                   // inside a %`command`: outside text gets quoted
    // While a whole template is a shell command: the escapes whose values
    // are meant as shell text (a command, a pipeline); every other value is
    // quoted.
    const char* shell_raw = nullptr;
    int nesting = 0; // the templates being expanded inside one another
};
InterpState& interp_state();
extern const char* const ruvlib_default; // the reader's library directory as built

const char* getval(const char* name, const char* dflt);
// Sets an environment variable for this process and its children
// (`export` itself is a word C++ keeps for itself).
void export_env(const char* name, const char* value);
int envix(const char* name);
const char* instr(const char* text, const char* word, bool case_matters);
void intrp_init(char* scratch);
char* filexp(const char* templ);
char* interp(char* dest, int size, const char* templ);
// The expansion in a buffer that grows with it (header files of answers).
std::string interp_grow(const char* templ);
// A template that is a whole shell command, expanded into at most `size`
// bytes with every value (path, group, header, number) quoted so that the
// shell reads it literally, except the escapes named in `raw`, whose values
// are shell text themselves (the pipe command %b, the extraction program %e).
std::string shell_interp(const char* templ, const char* raw, size_t size = 512);
// shell_interp, then a leading ~ or $NAME expanded as filexp does
std::string shell_filexp(const char* templ, const char* raw);
const char* dointerp(char* dest, int size, const char* templ, const char* stoppers);
const char* skipinterp(const char* templ, const char* stoppers);
char* refscpy(char* dest, size_t size, const char* refs);
std::string getrealname(uid_t uid);
[[noreturn]] void abort_interp();
void ruv_rc_init();
void ruv_rc_do_line(char* line);

// A value made safe for the shell: wrapped in single quotes, each ' as '\''.
std::string shell_quote(const std::string& s);

} // namespace vonk
