// Free-form dates of Date headers and overview lines to seconds since 1970.
#pragma once

#include <ctime>

namespace vonk {

// -1 when the text is not a date; a result of exactly -1 is returned as 0.
time_t parsedate(const char* text);
// The same without the clash: false when the text is not a date, and then
// `when` is left alone; a date of exactly -1 comes back as -1.
bool parsedate(const char* text, time_t& when);

} // namespace vonk
