// Overview lines ("XOVER"): the probe, and fetching ranges of them into
// the records of the open group.
#pragma once

#include "cache.h"

namespace vonk {

// The overview files of the open group.  A fresh one is none opened.
struct OverviewState {
    bool ov_opened = false;           // the group's overview was opened
    bool ov_files_have_xrefs = false; // its lines carry Xref fields
};
OverviewState& overview_state();

bool ov_init();
bool ov_data(art_num first, art_num last, bool in_background);
// one overview line into record n; 0 when it is not used. `had_xref` tells
// whether the line carried an Xref field
art_ref ov_parse(char* line, art_num n, bool* had_xref = nullptr);
void ov_close();

} // namespace vonk
