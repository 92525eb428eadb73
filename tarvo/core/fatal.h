// The two ways tarvo reports trouble: fatal_error for impossible states and
// report_warning for everything the user should notice (never a dialog).
// fatal_error ends the program, so only the window may: it is defined with
// the window's code, and a call from the core would not link.  The core
// returns its failures to the window instead.
#pragma once
#include <string>

namespace tarvo {

[[noreturn]] void fatal_error(const std::string& message);
void report_warning(const std::string& message);

} // namespace tarvo
