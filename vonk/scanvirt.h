// Virtual scan: articles gathered from several groups by a virtual-group
// file, listed like article scan and read through their own groups; the
// hotlist and the virtual commands typed after 'V'.
#pragma once

#include "common.h"
#include "ng.h"

#include <string>

namespace vonk {

// What the virtual scan tells the levels below it.  A fresh one is no
// virtual scan running.
struct VirtualScanState {
    bool sv_loop = false;         // virtual scan is active
    art_num sv_article = 0;       // the article the article level starts with
    bool sv_in_setup = false;     // a virtual file is being read
    bool sv_ng_quit_fast = false; // the article level leaves its group at once
};
VirtualScanState& virtual_scan_state();

int sv_main(const std::string& file, const std::string& label);
// '+file cmd' appends, '.file label' starts a virtual group, '.' uses the
// current article; 0, or -1 for an error
int sv_online(const char* text, bool from_article_level);
void sv_online_menu(bool from_article_level);
// V at the article level: "" brings the menu; true when the group is to be
// left at once
bool sv_online_from_article(const char* text);
void sv_install();

} // namespace vonk
