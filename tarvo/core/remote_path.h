// Path syntax of the hosts tarvo talks to (Unix, also for MAC and NT; DOS;
// VMS).  Every operation splits paths into components and joins them again.
#pragma once
#include <string>
#include <vector>

namespace tarvo {

using Links = std::vector<std::string>;

// A path that cannot be split (empty, or a VMS one with a broken bracket)
// gives no links, and one of links that make no VMS path gives "": such
// paths come from servers and from what users type, and are refused.
Links unix_path_to_links(const std::string& path);
Links dos_path_to_links(const std::string& path);
Links vms_path_to_links(const std::string& path);
Links path_to_links(int system, const std::string& path);

std::string vms_links_to_path(const Links& links, size_t count);
std::string links_to_path(int system, const Links& links, size_t count);
inline std::string links_to_path(int system, const Links& links) {
    return links_to_path(system, links, links.size());
}

// "" when either part cannot be split.
std::string merge_paths(int system, const std::string& directory, const std::string& relative);
// Either output may be null; false (outputs untouched) for a path without
// both a directory and a name.
[[nodiscard]] bool parse_path(int system, const std::string& path, std::string* directory,
                              std::string* name);

std::string unix_rel_dir_path_to_vms(const std::string& path);
std::string unix_rel_file_path_to_vms(const std::string& path);
std::string rel_dir_path_to_system(int system, const std::string& path);
std::string rel_file_path_to_system(int system, const std::string& path);
std::string entry_path(int system, const std::string& path);

// The name Make Directory asks a VMS server for: a bracketed "[.NAME]" as
// typed, a bare name with ".dir" added; false for a malformed bracket form.
bool vms_make_dir_name(const std::string& typed, std::string* name);

} // namespace tarvo
