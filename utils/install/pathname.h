// Path-name helpers of install: last component, directory part, joining.
#pragma once

#include <string>

namespace install {

// The text after the last "/", or the whole path when there is none.
const char* last_component(const char* path);

// Everything before the last "/", with the run of "/" before it dropped but
// the first character kept; "." when there is no "/".
std::string dir_name(const std::string& path);

// directory and name with exactly one "/" between them.
std::string path_join(const std::string& directory, const std::string& name);

// Drops every trailing "/" but never the first character.
void strip_trailing_slashes(std::string& path);

// True when the status read, following links, shows a directory.
bool is_directory(const char* path);

} // namespace install
