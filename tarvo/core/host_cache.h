// Per-host cache as the login and the panes use it: host/user pairs and the
// directories last used on a host.  Kept in memory for the run; the cache
// file and the other kinds of entries belong to the cache module.
#pragma once
#include <string>
#include <vector>

namespace tarvo {

// "host   (user)" entries, most recent first; `anonymous` picks which kind.
std::vector<std::string> host_user_entries(bool anonymous);
void add_to_cache(const std::string& host, const std::string& user);
// Directories of a host, most recent first.
std::vector<std::string> directory_cache(const std::string& host);
void add_directory_to_cache(const std::string& host, const std::string& dir);

bool is_anonymous_user(const std::string& user);
// Splits "host   (user)"; 0, or -1 when either part is missing.
int parse_host_user_entry(const std::string& entry, std::string* host, std::string* user);

} // namespace tarvo
