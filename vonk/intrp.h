// Settings lookup with defaults, the identity values, path expansion and
// the %-escape interpreter that expands every template of the reader.
#pragma once

#include "search.h"

#include <string>
#include <sys/types.h>

namespace vonk {

// identity and directory values
extern std::string homedir, dotdir, loginName, realname, phostname, origdir;
extern std::string spool, threaddir, overviewdir, lib, ruvlib, tmpdir, headname;
extern uid_t newsuid;
extern const char* newsadmin;
extern std::string input_str;
extern COMPEX cond_compex;
extern COMPEX* bra_compex;
extern const char* ruvlib_default; // the reader's library directory as built
// Runs the command of a %`command` escape in place of the shell when set:
// the fuzzer's stand-in, so that no text it makes up reaches a shell.
extern std::string (*interp_command)(const char* command);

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
