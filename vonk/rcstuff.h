// The .newsrc: its rows in parallel arrays, reading and safe rewriting, the
// start-up backup, and finding, adding, moving and listing groups.
#pragma once

#include "common.h"

#include <string>
#include <vector>

namespace vonk {

// row texts hold the name, a NUL, then the read list (from rcnums on)
extern std::vector<std::string> rcline;
extern std::vector<char> rcchar;
extern std::vector<int> rcnums;
extern std::vector<long> toread;
extern std::vector<long> softptr;
extern std::vector<art_num> ngmax, abs1st;
extern int nextrcline, maxrcline;

enum { TR_READ = 0, TR_UNSUB = -1, TR_BOGUS = -2, TR_JUNK = -3 };

extern std::string rcname, rctname, rcbname, softname;
extern bool writesoft, sg_changed_newsrc, paranoid;
extern long softtries, softmisses;
extern int starthere, current_ng;
extern char addnewbydefault;

bool rcstuff_init();
void parse_rcline(int r);
// stores one .newsrc line (without its newline) as a new row; the row, or
// -1 for a verbatim line
int rc_store_line(const char* text, size_t len);
void newsrc_check();
void write_rc();
void checkpoint_rc();
void get_old_rc();
void abandon_ng(int r);
bool get_ng(const char* what, int flags);
int add_newsgroup(const char* name, char c);
int relocate_newsgroup(int r, int t);
void list_newsgroups();
void cleanup_rc();
int find_ng(const char* name);
void sethash(int r);
void grow_rc_arrays(int n);

inline const char* rc_name(int r) {
    return rcline[r].c_str();
}
inline const char* rc_list(int r) {
    return rcline[r].c_str() + rcnums[r];
}
// replaces the read list of a group row
void set_rc_list(int r, const std::string& list);

// A group name that may be shown, added and used in a path: no '/', no
// control character, no empty, "." or ".." component.
bool safe_ngname(const char* name);

// the rows as read from a .newsrc (for a fresh start and the tests)
void rc_reset();

} // namespace vonk
