// Number conversion with a result code in place of errno juggling.
#pragma once

namespace install {

enum strtol_error { LONGINT_OK = 0, LONGINT_INVALID = 1, LONGINT_OVERFLOW = 3 };

// Converts text in the given base (0: "0x" hexadecimal, leading "0" octal,
// else decimal); leading blanks and a sign are allowed and whatever follows
// the number is ignored.  When end is given it receives where the number
// stopped, so that callers that need the whole text can check it.
strtol_error xstrtol(const char* text, int base, long* value, const char** end = nullptr);

} // namespace install
