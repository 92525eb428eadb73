// Group scan: a full-screen menu of newsgroups, topic files, group lists,
// virtual groups and text files, one level per file opened.
#pragma once

#include <string>
#include <vector>

namespace vonk {

struct sg_group_rec {
    std::string name;
    std::string desc;
    int row = -1; // .newsrc row; -1 when the group left the .newsrc
    int flags = 0;
};
enum { SGF_MODERATED = 0x01, SGF_COUNTED = 0x02, SGF_DESC_ASKED = 0x04 };

// The group scan: its table of groups and its modes.  A fresh one is a
// scan not yet started, with no table built.
struct GroupScanState {
    std::vector<sg_group_rec> sg_groups; // the groups in .newsrc order
    bool sg_loop = false;                // the group scan is running
    std::string sg_fakecmd;              // a command the scan runs as if typed
    bool sg_force_read = false;     // the next group is entered even when it has nothing unread
    bool sg_mode_allgroups = false; // every group is listed, not only those with unread articles
    bool sg_mode_unsub = false;     // the unsubscribed groups are listed
    bool sg_mode_zero = false;      // groups with nothing unread are listed too
    bool sg_use_desc = false;       // the groups' descriptions are shown
    bool sg_desc_unavail = false;   // the server has no descriptions to give
    // the virtual scan's entry, set by scanvirt's install (the group scan
    // alone, as in its tests, has none)
    int (*sg_run_virtual)(const std::string& file, const std::string& label) = nullptr;
};
GroupScanState& group_scan_state();

// The group table in .newsrc order, built on first use (virtual files
// match their patterns against it too).
void sg_build_groups();
// the names of the group table, for pattern matching
const std::vector<std::string>& sg_group_names();
int sg_group_index(const std::string& name);
void sg_toread(int group, bool force);
int sg_main();
// The file name of the innermost level that has one ("" when none), and
// whether any level exists; ':' names elsewhere resolve against it.
bool sg_current_file(std::string& name);
void sg_install();

// Levels: a file read into a new level, a level of the groups matching a
// pattern list, the innermost level read again or left.
bool sg_use_file(const std::string& name, const std::string& label);
void sg_use_restrict(const std::string& patterns, const std::string& label);
void sg_reuse_file();
void sg_old_context();
void sg_lookahead();
// The expanded path of the innermost level's local file (its fetched copy,
// or a file name that is not a URL); "" when no level has one.
std::string sg_edit_path();
void sg_edit_file();

// Virtual scan, when built, runs a virtual group entry.

} // namespace vonk
