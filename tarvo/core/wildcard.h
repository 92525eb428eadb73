// The shell-like patterns of the Wildcard dialog: "*", "?" and classes.
#pragma once
#include <string>

namespace tarvo {

// True when the entry name matches; a name that begins with "." matches
// only a pattern that does.
bool wildcard_match(const std::string& name, const std::string& pattern);

} // namespace tarvo
