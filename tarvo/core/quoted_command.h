// Send Quoted Command without a display: the commands one typed line
// becomes, and which lines must be kept out of the cache.
#pragma once
#include <string>
#include <vector>

namespace tarvo {

// Whether the command stands for the selected entries: a placeholder that
// is not empty and occurs in it.
bool uses_placeholder(const std::string& command, const std::string& placeholder);
// One command per name with the first placeholder replaced by it; the
// command alone when it has no placeholder.
std::vector<std::string> expand_quoted_command(const std::string& command,
                                               const std::string& placeholder,
                                               const std::vector<std::string>& names);
// A PASS or ACCT line (any case): never cached, its argument never shown.
bool is_secret_command(const std::string& command);

} // namespace tarvo
