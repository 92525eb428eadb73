// Reading, choosing from and writing the viewer map.
#include "viewer_map.h"

#include "atomic_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tarvo {

namespace {

// Holds the defaults until `read_viewer_map` or `set_viewer_map` replaces it.
ViewerMap current = default_viewer_map();
bool changed = false;

const char* const blanks = " \t";

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\n");
    return s.substr(b, e - b + 1);
}

// One line of the file (without its newline) as an entry, or none.
std::optional<std::string> parse_line(const std::string& line) {
    size_t b = line.find_first_not_of(blanks);
    if (b == std::string::npos) return std::nullopt;
    size_t e = line.find_first_of(blanks, b);
    // The key must be the whole first word, colon included, so "Extension_Viewer:.gif" is
    // rejected.
    if (line.compare(b, e == std::string::npos ? std::string::npos : e - b, "Extension_Viewer:") !=
        0)
        return std::nullopt;
    if (e == std::string::npos) return std::nullopt;
    size_t xb = line.find_first_not_of(blanks, e);
    if (xb == std::string::npos) return std::nullopt;
    size_t xe = line.find_first_of(blanks, xb);
    std::string ext = line.substr(xb, xe == std::string::npos ? std::string::npos : xe - xb);
    if (ext[0] != '.' && ext != "OTHERS") return std::nullopt;
    // Trimming and rejoining leaves exactly one blank after the extension, even where the file had
    // tabs. The entry helpers rely on this, as they split at the first space only.
    std::string command = xe == std::string::npos ? std::string() : trim(line.substr(xe));
    return make_entry(ext, command);
}

} // namespace

ViewerMap default_viewer_map() {
    return {".gif xv <>", ".jpg xv <>", ".ras xv <>", "OTHERS"};
}

std::string entry_extension(const std::string& entry) {
    // Without a space, find gives npos and the whole entry is the extension.
    return entry.substr(0, entry.find(' '));
}

std::string entry_command(const std::string& entry) {
    size_t sp = entry.find(' ');
    return sp == std::string::npos ? std::string() : entry.substr(sp + 1);
}

std::string make_entry(const std::string& extension, const std::string& command) {
    // No trailing blank is added for an empty command, so "OTHERS" stays a single word.
    return command.empty() ? extension : extension + " " + command;
}

// In byte order "." comes before "O", so "OTHERS" ends up after the dotted extensions.
void sort_viewer_map(ViewerMap& map) {
    std::stable_sort(map.begin(), map.end(), [](const std::string& a, const std::string& b) {
        return entry_extension(a) < entry_extension(b);
    });
}

std::optional<size_t> find_extension(const ViewerMap& map, const std::string& extension) {
    for (size_t i = 0; i < map.size(); ++i)
        if (entry_extension(map[i]) == extension) return i;
    return std::nullopt;
}

// The sort can move entries, so positions obtained earlier from `find_extension` no longer hold.
void put_entry(ViewerMap& map, const std::string& entry) {
    if (auto at = find_extension(map, entry_extension(entry)))
        map[*at] = entry;
    else
        map.push_back(entry);
    sort_viewer_map(map);
}

ViewerMap parse_viewer_map(const std::string& text) {
    ViewerMap map;
    // Pieces of at most 200 characters, as the file has always been read:
    // the tail of a longer line is taken as a line of its own.
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        // The length counts the newline, so a line of 199 characters plus its newline is still
        // read whole.
        size_t len = nl == std::string::npos ? text.size() - pos : nl - pos + 1;
        // The first 200 characters are dropped, not parsed. A line of 450 loses two such pieces,
        // and only its last 50 characters reach `parse_line`.
        if (len > 200) {
            pos += 200;
            continue;
        }
        std::string piece = text.substr(pos, len);
        pos += len;
        // Text after the last newline is not taken as an entry. The piece is never empty here, so
        // back() is valid.
        if (piece.back() != '\n') continue;
        piece.pop_back();
        if (auto entry = parse_line(piece)) {
            if (auto at = find_extension(map, entry_extension(*entry)))
                map[*at] = *entry;
            else
                map.push_back(*entry);
        }
    }
    // Guarantees a fallback entry, even for an empty text.
    if (!find_extension(map, "OTHERS")) map.push_back("OTHERS");
    sort_viewer_map(map);
    return map;
}

// "gif" becomes ".gif", while ".gif" and "OTHERS" stay as typed. Blank input gives an empty
// string, which callers can tell from a real extension.
std::string normalise_extension(const std::string& typed) {
    size_t b = typed.find_first_not_of(blanks);
    if (b == std::string::npos) return {};
    size_t e = typed.find_first_of(blanks, b);
    std::string word = typed.substr(b, e == std::string::npos ? std::string::npos : e - b);
    if (word[0] != '.' && word != "OTHERS") word.insert(0, ".");
    return word;
}

std::string file_extension(const std::string& path) {
    // The file's own name: a dot in a directory of the path is no extension.
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // In "/tmp/a.b/readme" the last dot precedes the last slash, so the result is empty.
    // "x.tar.gz" gives ".gz".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

// The comparison is case-sensitive, so "A.GIF" does not match ".gif" and falls through to
// "OTHERS". A map without that entry still yields a bare "OTHERS", whose command is empty.
std::string choose_viewer_entry(const ViewerMap& map, const std::string& path) {
    std::string ext = file_extension(path);
    for (const auto& entry : map)
        if (entry_extension(entry) == ext) return entry;
    if (auto at = find_extension(map, "OTHERS")) return map[*at];
    return "OTHERS";
}

const ViewerMap& viewer_map() {
    return current;
}

// Marks the map as changed even when it equals the old one.
void set_viewer_map(const ViewerMap& map) {
    current = map;
    changed = true;
}

bool viewer_map_changed() {
    return changed;
}

std::string viewer_map_file_name() {
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.tarvoview";
}

// A file that cannot be opened gives the defaults. Either way the map counts as unchanged, since
// nothing has been edited yet.
void read_viewer_map() {
    changed = false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(viewer_map_file_name().c_str(), "r"),
                                            &std::fclose);
    if (!f) {
        current = default_viewer_map();
        return;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0)
        text.append(buf, n);
    current = parse_viewer_map(text);
}

// Writes the form `parse_line` reads: ".gif xv <>" becomes "Extension_Viewer: .gif xv <>" with a
// newline, which the parser needs on the last line too.
std::string viewer_map_file_text(const ViewerMap& map) {
    std::string text;
    for (const auto& entry : map)
        text += "Extension_Viewer: " + entry + "\n";
    return text;
}

int write_viewer_map() {
    // On failure the changed mark stays set, so the map still counts as unsaved.
    if (!write_file_atomically(viewer_map_file_name(), viewer_map_file_text(current), 0644))
        return -1;
    changed = false;
    return 0;
}

} // namespace tarvo
