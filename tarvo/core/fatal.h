// The two ways tarvo reports trouble: fatal_error for impossible states and
// report_warning for everything the user should notice (never a dialog).
#pragma once
#include <string>

namespace tarvo {

[[noreturn]] void fatal_error(const std::string& message);
void report_warning(const std::string& message);

} // namespace tarvo
