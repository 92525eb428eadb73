// The viewer map: which viewer shows a file, chosen by its extension, kept
// in ~/.tarvoview as "Extension_Viewer: " lines.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

using ViewerMap = std::vector<std::string>;

// The entries of a map file's text: the later line for an extension wins,
// "OTHERS" is added when missing, and the result is sorted.
ViewerMap parse_viewer_map(const std::string& text);
// The four entries used when there is no map file.
ViewerMap default_viewer_map();
// Sorts by the entries' first words, byte by byte.
void sort_viewer_map(ViewerMap& map);

// An entry's extension (its first word) and its command (after the first
// blank; empty for the built-in viewer).
std::string entry_extension(const std::string& entry);
std::string entry_command(const std::string& entry);
// The extension alone, or the extension, a blank and the command.
std::string make_entry(const std::string& extension, const std::string& command);
// Replaces the entry of the same extension or adds it, then sorts.
void put_entry(ViewerMap& map, const std::string& entry);
// The position of the entry with this extension.
std::optional<size_t> find_extension(const ViewerMap& map, const std::string& extension);
// What the dialog makes of a typed extension: its first word, with a "."
// put in front unless it has one or is "OTHERS".
std::string normalise_extension(const std::string& typed);

// The file's extension: from the last "." of its name, or empty.
std::string file_extension(const std::string& path);
// The entry that shows this file: exact match of the extension, else OTHERS.
std::string choose_viewer_entry(const ViewerMap& map, const std::string& path);

// The map of this run.
const ViewerMap& viewer_map();
// Commits an edited map (the quit question then offers to save it).
void set_viewer_map(const ViewerMap& map);
bool viewer_map_changed();
std::string viewer_map_file_name();
// Once at start.
void read_viewer_map();
// The file's text; write_viewer_map puts it in place: 0, or -1.
std::string viewer_map_file_text(const ViewerMap& map);
int write_viewer_map();

} // namespace tarvo
