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

extern std::vector<sg_group_rec> sg_groups;
extern bool sg_loop;
extern std::string sg_fakecmd;
extern bool sg_force_read;
extern bool sg_mode_allgroups, sg_mode_unsub, sg_mode_zero, sg_use_desc, sg_desc_unavail;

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
extern int (*sg_run_virtual)(const std::string& file, const std::string& label);

} // namespace vonk
