// Article scan: the articles of the open group as a list to mark, junk,
// zoom on, fold by subject and read in turn.
#pragma once

#include "common.h"
#include "ng.h"

namespace vonk {

// The article scan's display settings and modes: read from SADISPLAY and
// SAMODE when the scan starts, changed by its own commands.  A fresh one
// shows nothing but the subjects, in arrival order.
struct ArticleScanState {
    bool sa_mode_read_elig = false; // read articles are listed too
    bool desc_artnum = false;       // each entry shows its article number
    bool desc_score = false;        // ... its score
    bool desc_threadcount = false;  // ... the articles of its subject thread
    bool desc_author = false;       // ... its author
    bool desc_subject = false;      // ... its subject
    bool desc_summary = false;      // ... its Summary line
    bool desc_keyw = false;         // ... its Keywords line
    int sa_mode_order = 1;          // 1 arrival order, 2 score order
    bool score_newfirst = false;    // among equal scores the newest first
    bool sa_mode_fold = false;      // a subject thread shows as its first entry
    bool sa_mode_zoom = false;      // only the marked entries are listed
    bool sa_mark_stay = false;      // the cursor stays on an entry it marks
    bool sa_unzoomrefold = false;   // leaving zoom folds the threads again
};
ArticleScanState& article_scan_state();

int sa_main();
void sa_cleanup();
void sa_grow(art_num last_old, art_num last_new);
bool sa_basic_elig(int ent);
int sa_artnum_to_ent(art_num a);
void sa_install();

} // namespace vonk
