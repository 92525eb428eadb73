// The open group's read marks, kept in the flags of the article records,
// made from the row's read list on entry and folded back into it on the way
// out.
#pragma once

#include "cache.h"
#include "common.h"

#include <cstdint>

namespace vonk {

// The open group's read marks as the reader moves through them.  A fresh
// one is nothing read and nothing to chase.
struct ReadMarksState {
    art_num firstart = 0; // the first article that may be unread
    long checkcount = 0;  // articles read since the .newsrc was last checkpointed
    long chase_count = 0; // cross-posted articles whose other groups are still to mark
    bool output_chase_phrase =
        false; // a pager or article-level command ran (leaving the selector starts a new line)
};
ReadMarksState& read_marks_state();

// the flags of article n's record; outside absfirst..lastart a scratch
// word that reads as read and missing
uint16_t& flags_of(art_num n);
void rc_to_bits();
void bits_to_rc();
void oneless_artnum(art_num n);
void onemissing(art_num n);
// notes a read article for chase_xrefs, once, unless it is known to have no
// Xref line
void chase_later(art_num n);
void onemore(art_num n);
void delay_unmark(art_num n);
struct CommandLine;
// the delayed-unmark articles come back as unread; in the selector its
// notice is left on `line`
void yankback(CommandLine& line);
void check_first(art_num n);
void setmissingbits();
// marks the cross-posted copies of the articles read since the last call;
// with `until_key` it stops when a key waits. true when none is left
bool chase_xrefs(bool until_key);
// marks the copies named by an Xref text ("host group:number ...")
void chase_xref_text(art_num n, const char* xref, bool really);

} // namespace vonk
