// KILL files: their lines, appending a search, the rewrite when a group is
// left (THRU mark, '*' lines last, remembered thread actions) and editing.
#pragma once

#include "thread.h" // the auto_flags bits and localkf_changes

#include <cstdio>
#include <string>
#include <vector>

namespace vonk {

struct CommandLine;

enum class KillKind { Thru, Search, Switch, Thread, StarJ, StarX, Star, Exit, Comment };

struct KillLine {
    KillKind kind = KillKind::Comment;
    long thru = 0;      // Thru: the number
    std::string msgid;  // Thread: the Message-ID in angle brackets
    std::string action; // Thread: the commands ("T," without a space)
    std::string rest;   // Exit: the line after the 'X'
};

KillLine parse_kill_line(const char* line);

// The article flags (auto_kill_thread ...) a remembered action stands for.
unsigned short thread_action_flags(const std::string& action);
char thread_action_char(unsigned short auto_flags); // 'J' ',' '+' '.' or '?'

struct ThreadAction {
    std::string msgid;
    unsigned short auto_flags;
};
// The KILL files of the open group.  A fresh one is no file open and
// nothing run.
struct KillFileState {
    // The remembered actions of the open group (filled by the thread module).
    std::vector<ThreadAction> (*kfile_thread_actions)() = nullptr;
    bool has_normal_kills = false; // a KILL file holds search lines, not only remembered actions
    bool exitcmds = false;         // a KILL file holds lines to run when the group is left
    bool kill_mentioned = false;   // a search line was shown as it ran
    // the first article after the KILL files' THRU mark (0: not run in this visit)
    art_num killfirst = 0;
    FILE* localkfp = nullptr; // the group's own KILL file, open
    FILE* globkfp = nullptr;  // the global KILL file, open
};
KillFileState& kill_file_state();

FILE* open_kfile(bool local);
void kf_append(const char* line);
// The new contents of the local file, or false when it would be empty.
bool rewritten_kfile(const std::string& old, bool have_old, long thru,
                     const std::vector<ThreadAction>& actions, std::string* out);
void rewrite_kfile(long thru);
int edit_kfile(bool in_group);
std::string kfile_edit_command(const std::string& path);
void mention(const char* text);
void kfile_init();

// Runs the KILL files: on entry to a group (`entering`) or, leaving it,
// their exit lines followed by the rewrite. -1 when a search was interrupted.
int kill_unwanted(CommandLine& line, art_num from_art, const char* message, bool entering);
// What a KILL file's line asks of the run through the file.
enum KillResult : int {
    kl_next,        // the next line
    kl_interrupted, // a search was interrupted: the run ends
};
// One run through a KILL file, each command line ('&', '/', '<', '*') run
// by its handler, its switch lines and commands run from `line`; -1 when
// interrupted.
int do_kfile(CommandLine& line, FILE* kfp, bool entering);
// the group loop's hooks: opening and running the files on entry, the exit
// lines and closing on the way out
void kill_enter(CommandLine& line);
void kill_leave(CommandLine& line);

} // namespace vonk
