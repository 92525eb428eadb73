// Text beyond ASCII on the terminal: on a UTF-8 terminal headers are shown
// as UTF-8 (8-bit text that is no valid UTF-8 taken as Latin-1) and cut by
// the columns their characters take; elsewhere text stays the bytes it is.
#pragma once

#include <cstddef>
#include <string>

namespace vonk {

// the locale of the environment names UTF-8 (decided once)
bool utf8_display();
// fixes the answer of utf8_display (tests)
void set_utf8_display(bool on);

// the length of the valid UTF-8 character at s[i], 0 when there is none
size_t utf8_char_len(const std::string& s, size_t i);
bool valid_utf8(const std::string& s);
// on a UTF-8 terminal: valid UTF-8 as it is, other 8-bit text from Latin-1
std::string display_text(const std::string& s);
// the columns the text takes (bytes where the terminal is not UTF-8)
int text_width(const std::string& s);
// the number of leading bytes of s that fit in `width` columns, never half
// a character
size_t fit_width(const std::string& s, int width);
// cut to `width` columns and filled with blanks up to them
std::string pad_to_width(const std::string& s, int width);

} // namespace vonk
