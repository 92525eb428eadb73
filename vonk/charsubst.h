// Display character substitution (Latin-1 on ASCII terminals, TeX umlauts
// as Latin-1) and the quoted-printable, base64 and encoded-word decoders.
#pragma once

#include <string>

namespace vonk {

// The character translation in use.  A fresh one is none chosen.
struct CharsubstState {
    const char* charsubst = nullptr; // the current mode letter inside `charsets`
    char texchar = 0;                // the pending TeX escape character, 0 when none
};
CharsubstState& charsubst_state();

void reset_charsubst();   // on entering a group: the first mode
void advance_charsubst(); // the next mode, wrapping to the first
const char* current_charsubst();

// columns used by byte c, or -1 (nothing written, it does not fit) or -2
// (the pending TeX character was written and c goes to the next line)
int putsubstchar(int c, int room, bool show);
// a replacement can be longer than its byte (" 1/4" for one), so the
// results are strings of their own length
std::string strcharsubst(const char* src);
// column 1: one-character replacements, column 2: plain ASCII spellings
std::string Latin1toASCII(const char* src, int column);

// in-place decoders of NUL-terminated text; never longer than the input
void decode_qp(char* text);
void decode_b64(char* text);
void decode_1522(char* text);
// a header's text as it is shown: encoded words decoded, and on a UTF-8
// terminal 8-bit text in UTF-8 (Latin-1 where it is not valid UTF-8)
std::string decode_header(const char* text);

} // namespace vonk
