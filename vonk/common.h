// Process-wide reader state shared by many modules, and the entry points of
// modules that are built on top of this layer (they install themselves here).
#pragma once

#include <string>
#include <vector>

namespace vonk {

using art_num = int;

// The reader's state shared by many modules: the group and article being
// read, the last save and search, and the run's own marks. A fresh one is the
// reader before any group is entered.
struct ReaderState {
    // --- the group and article being read (filled by the article level)
    std::string ngname;            // current group, dot form ("" when none)
    std::string ngdir;             // current group, directory form
    bool doing_ng = false;         // a group is being read
    bool in_ng = false;            // an article of the group is current (escapes may use it)
    art_num art = 0;               // current article number
    long toread_count = 0;         // unread articles in the current group (%u)
    bool art_unread = false;       // the current article is unread
    bool art_selected = false;     // the current article is selected
    bool selected_only = false;    // reading only selected articles
    long selected_count = 0;       // selected unread articles
    long selected_threads = 0;     // selected threads (%Z)
    long dmcount = 0;              // articles marked with M (%M)
    std::string savedest;          // destination of the last save (%b)
    long savefrom = 0;             // bytes to skip of the last saved article (%B)
    std::string extractprog;       // last extraction command (%e), "" = none
    bool custom_extract = false;   // the last e command named a program
    std::string extractdest;       // last extraction directory (%E)
    long perform_cnt = 0;          // counter of a multi-article save (%#)
    bool perform_one_line = false; // perform rewrites one line instead of adding lines

    // --- the last article search (%/)
    std::string lastpat;          // last search pattern
    int art_srch_scope = 0;       // 0 subject, 1..4 = f, H, h, a
    bool art_srch_doread = false; // the search also reads articles
    std::string art_srchhdr;      // header name for the header scope

    // --- the run's own marks
    bool active_file_open = false; // an active file is open (set by the active-file module)
    bool use_runback = false;      // background (runback) mode
    bool rc_changed = false;       // the .newsrc lines changed since they were written
    std::string lockname;          // path of the lock file ("" = none)
    int mailcount = 0;             // prompts since the last mail check (0 = check at the next)

    // --- the interaction mode letter ('i' starting, 'n' the newsgroup prompt,
    // 'a' an article, 't' the selector ...), shown by %m
    char mode = 'i';

    // --- restriction list (group patterns; compiled by the restriction module)
    std::vector<std::string> ngtodo; // the patterns the groups are restricted to
    bool emptyOnly = false;          // the restricted groups are listed even when nothing is unread
};
ReaderState& reader_state();

// The seams between the foundation library and the modules above it: the
// foundation (this library, linked and tested without them) reaches the
// news modules only through these.  The program fills them when it starts
// (ruv_main and the modules' init functions); a test fills the ones it
// needs with its own.  Each null one has the harmless default its caller
// documents.
struct UpperHooks {
    // header text of the current article; false when it has no such line
    bool (*fetch_header)(const char* name, std::string& value) = nullptr;
    // opens the current article, reads its body and returns its temporary file name
    std::string (*article_file)() = nullptr;
    // display name of a From text ("" when none can be found)
    std::string (*extract_name)(const std::string& from) = nullptr;
    void (*setngtodo)(const char* pattern) = nullptr; // the restriction module's
    bool (*set_sel_mode)(char c) = nullptr;           // -x's selector mode and order
    bool (*set_sel_sort)(char c) = nullptr;
    void (*change_join_subject_len)(int len) = nullptr; // -J
    // header types 1..39 for -h/-H and the settings display
    const char* (*header_type_name)(int type) = nullptr;
    bool (*header_type_hidden)(int type) = nullptr;
    void (*set_header_flags)(const char* prefix, bool magic, bool on) = nullptr;
    bool (*ov_init)() = nullptr; // the overview and thread-database readers
    bool (*mt_init)() = nullptr;
    void (*s_resize_win)() = nullptr;    // the scan screen after a window change
    void (*cache_until_key)() = nullptr; // background caching while keys are awaited
    int (*help_subs)() = nullptr;        // ESC h on a command line
    // fatal path: fold the open group's marks back into the .newsrc lines
    void (*fold_marks)() = nullptr;
    void (*write_rc)() = nullptr;
    void (*checkpoint_rc)() = nullptr;
    void (*filter_quit)() = nullptr;  // the outside filter stopped at the end
    void (*nntp_cleanup)() = nullptr; // the server connection closed at the end
    bool (*sv_in_setup)() = nullptr;  // a virtual-group file is being read
    void (*build_cache)() = nullptr;  // article cache of a new group
};
extern UpperHooks upper;

// what the restriction module does with a pattern (default: keep the text)
void setngtodo(const char* pattern);

} // namespace vonk
