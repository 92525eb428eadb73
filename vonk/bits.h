// The open group's read marks as one flag set per article, made from the
// row's read list on entry and folded back into it on the way out.
#pragma once

#include "common.h"

#include <vector>

namespace vonk {

enum : unsigned {
    AF_READ = 0x01,
    AF_MISSING = 0x02,
    AF_DELAYED_UNMARK = 0x04,
    AF_CHASE_XREF = 0x08,
    AF_SEL = 0x10,
    AF_DEL = 0x20,
    AF_CACHED = 0x40,
    AF_THREADED = 0x80,
};

extern std::vector<unsigned> artflags; // article n is element n - absfirst
extern art_num firstart;
extern long checkcount, chase_count;
extern bool output_chase_phrase;

unsigned& flags_of(art_num n); // n within absfirst..lastart
void rc_to_bits();
void bits_to_rc();
void oneless_artnum(art_num n);
void onemissing(art_num n);
void onemore(art_num n);
void delay_unmark(art_num n);
void yankback();
void check_first(art_num n);
void setmissingbits();
void grow_marks(art_num n);
// marks the copies named by an Xref text ("host group:number ...")
void chase_xref_text(art_num n, const char* xref, bool really);

} // namespace vonk
