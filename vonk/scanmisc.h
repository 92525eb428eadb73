// Running the editor and pager on scan-mode files: the terminal back in its
// start-up modes meanwhile, the path always quoted for the shell.
#pragma once

#include <string>

namespace vonk {

// Edits the file from within its own directory; `what` names the kind of
// file in the heading ("group scan topic file").
void scan_edit_file(const char* what, const std::string& path);
// Pages the file through the command of the setting (default PAGER, then
// "more") and waits for a key.
void scan_page_file(const char* setting, const std::string& path);
// The directory part of a file name ("" when it has no '/', "/" for a file
// directly under the root).
std::string scan_dir_of(const std::string& name);
// A level's label in a title line: " label", or its first 40 characters
// and "..." when longer.
std::string scan_title(const std::string& label);
// The status line of the group, help and virtual modes without their own
// order word.
void scan_plain_bottom();

} // namespace vonk
