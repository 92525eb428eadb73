// Splitting and joining paths for every server type (see remote_path.h).
// The component list has no fixed size: servers can have deep trees.
#include "remote_path.h"

#include "server_types.h"

namespace tarvo {

namespace {

// Empty components are dropped, so doubled and trailing separators vanish: "/a//b/" gives "a" and
// "b". When no separator is left, j becomes the string's end and i moves past it, which ends the
// loop.
void split_into(Links& links, const std::string& s, char sep) {
    size_t i = 0;
    while (i <= s.size()) {
        size_t j = s.find(sep, i);
        if (j == std::string::npos) j = s.size();
        if (j > i) links.push_back(s.substr(i, j - i));
        i = j + 1;
    }
}

bool ends_with(const std::string& s, const char* tail) {
    std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Joins the first `count` links. Unless `always` is set, no separator follows a component that
// already ends in one, so "/" and "usr" give "/usr", not "//usr". The empty test keeps back() off
// an empty string.
std::string join_with(const Links& links, size_t count, char sep, bool always) {
    std::string out;
    for (size_t i = 0; i < count && i < links.size(); ++i) {
        if (i > 0 && (always || out.empty() || out.back() != sep)) out += sep;
        out += links[i];
    }
    return out;
}

} // namespace

// The root is kept as a link of its own, because split_into drops the leading slash: "/usr/lib"
// gives "/", "usr", "lib", while "usr/lib" gives just the two names.
Links unix_path_to_links(const std::string& path) {
    Links links;
    if (path.empty()) return links;
    if (path[0] == '/') links.push_back("/");
    split_into(links, path, '/');
    return links;
}

Links dos_path_to_links(const std::string& path) {
    Links links;
    if (path.empty()) return links;
    size_t rest = 0;
    // A drive forms the first link, with its backslash when there is one: "C:\DOS" gives "C:\" and
    // "DOS", "C:DOS" gives "C:" and "DOS".
    if (path.size() >= 2 && path[1] == ':') {
        if (path.size() >= 3 && path[2] == '\\') {
            links.push_back(path.substr(0, 3));
            rest = 3;
        } else {
            links.push_back(path.substr(0, 2));
            rest = 2;
        }
    }
    split_into(links, path.substr(rest), '\\');
    return links;
}

// Directories get ".dir" added so that vms_links_to_path can tell them from a file name:
// "NODE::DEV:[A.B]F.TXT" gives "NODE::", "DEV:", "A.dir", "B.dir", "F.TXT".
Links vms_path_to_links(const std::string& path) {
    Links links;
    if (path.empty()) return links;
    std::string rest = path;
    bool node = false, device = false;
    // The node has to be cut off first, or the search for a single ':' below would stop at the
    // first colon of "::".
    size_t n = rest.find("::");
    if (n != std::string::npos) {
        links.push_back(rest.substr(0, n + 2));
        rest = rest.substr(n + 2);
        node = true;
    }
    size_t d = rest.find(':');
    if (d != std::string::npos) {
        links.push_back(rest.substr(0, d + 1));
        rest = rest.substr(d + 1);
        device = true;
    }
    if (!rest.empty() && rest[0] == '[') {
        size_t start;
        // "[.A]" is relative and may not follow a node or device, while "[A]" is absolute and
        // needs one of them. Either mismatch refuses the whole path.
        if (rest.compare(0, 2, "[.") == 0) {
            if (node || device) return {};
            start = 2;
        } else {
            if (!node && !device) return {};
            start = 1;
        }
        size_t close = rest.find(']', start);
        if (close == std::string::npos || close == start) return {};
        Links names;
        split_into(names, rest.substr(start, close - start), '.');
        // Brackets with nothing but dots get this far: "[...]" leaves ".." to split, which gives
        // no names.
        if (names.empty()) return {};
        for (auto& name : names)
            links.push_back(name + ".dir");
        std::string last = rest.substr(close + 1);
        if (!last.empty()) links.push_back(last);
    } else if (!rest.empty()) {
        links.push_back(rest);
    }
    return links;
}

Links path_to_links(int system, const std::string& path) {
    if (system == SYS_VMS) return vms_path_to_links(path);
    if (system == SYS_DOS) return dos_path_to_links(path);
    return unix_path_to_links(path);
}

// Rebuilds a path with a small state machine that takes node, device, directories and file in that
// order. Nothing may follow a file, and an empty link is refused too. "DEV:", "A.dir", "B.dir",
// "F.TXT" gives "DEV:[A.B]F.TXT".
std::string vms_links_to_path(const Links& links, size_t count) {
    enum { START, NODE, DEVICE, DIRS, FILE } state = START;
    std::string out;
    for (size_t i = 0; i < count && i < links.size(); ++i) {
        const std::string& c = links[i];
        if (c.empty() || state == FILE) return {};
        if (state == START && c.size() >= 3 && ends_with(c, "::")) {
            out += c;
            state = NODE;
        } else if ((state == START || state == NODE) && c.size() >= 2 && ends_with(c, ":")) {
            out += c;
            state = DEVICE;
        } else if (size_t dir = c.find(".dir"); dir != std::string::npos) {
            // The first directory opens the bracket: "[" after a device, "[." at the start of a
            // relative path. Later ones are added with a dot, and the bracket stays open until a
            // file or the end.
            if (state != DIRS)
                out += state == DEVICE ? "[" : "[.";
            else
                out += ".";
            out += c.substr(0, dir);
            state = DIRS;
        } else {
            if (state == DIRS) out += "]";
            out += c;
            state = FILE;
        }
    }
    if (state == DIRS) out += "]";
    return out;
}

std::string links_to_path(int system, const Links& links, size_t count) {
    switch (system) {
    case SYS_VMS:
        return vms_links_to_path(links, count);
    case SYS_DOS:
        return join_with(links, count, '\\', false);
    case SYS_NT: {
        std::string out = join_with(links, count, '/', true);
        // A drive alone gets its slash back: the directory of "C:/x" is the single link "C:",
        // which would mean the drive's current directory and not its root.
        if (count == 1 && out.size() == 2 && out[1] == ':') out += "/";
        return out;
    }
    default:
        return join_with(links, count, '/', false);
    }
}

// Works on links and not on text, so that VMS brackets merge: "DEV:[A]" and "[.B]" give
// "DEV:[A.B]".
std::string merge_paths(int system, const std::string& directory, const std::string& relative) {
    Links links = path_to_links(system, directory);
    Links more = path_to_links(system, relative);
    if (links.empty() || more.empty()) return {};
    links.insert(links.end(), more.begin(), more.end());
    return links_to_path(system, links);
}

// The last link is the name and the rest the directory: "/a" gives "/" and "a", while "/" alone is
// refused. For a VMS directory the name carries the suffix: "DEV:[A.B]" gives "DEV:[A]" and
// "B.dir".
bool parse_path(int system, const std::string& path, std::string* directory, std::string* name) {
    Links links = path_to_links(system, path);
    if (links.size() < 2) return false;
    if (directory) *directory = links_to_path(system, links, links.size() - 1);
    if (name) *name = links.back();
    return true;
}

// Marking each component as a directory makes the VMS join put them all in brackets: "a/b" becomes
// "[.a.b]".
std::string unix_rel_dir_path_to_vms(const std::string& path) {
    Links links = unix_path_to_links(path);
    for (auto& c : links)
        c += ".dir";
    return vms_links_to_path(links, links.size());
}

// The last component stays unmarked and so lands after the bracket: "a/b/f.txt" becomes
// "[.a.b]f.txt". Testing i + 1 keeps the loop right for an empty list, where size() - 1 would wrap
// round.
std::string unix_rel_file_path_to_vms(const std::string& path) {
    Links links = unix_path_to_links(path);
    for (size_t i = 0; i + 1 < links.size(); ++i)
        links[i] += ".dir";
    return vms_links_to_path(links, links.size());
}

static std::string slashes_to_backslashes(std::string s) {
    for (auto& c : s)
        if (c == '/') c = '\\';
    return s;
}

std::string rel_dir_path_to_system(int system, const std::string& path) {
    if (system == SYS_VMS) return unix_rel_dir_path_to_vms(path);
    if (system == SYS_DOS) return slashes_to_backslashes(path);
    return path;
}

std::string rel_file_path_to_system(int system, const std::string& path) {
    if (system == SYS_VMS) return unix_rel_file_path_to_vms(path);
    if (system == SYS_DOS) return slashes_to_backslashes(path);
    return path;
}

// Turns a VMS directory path into the path of its entry in the parent: "DEV:[A.B]" becomes
// "DEV:[A]B.dir". Files, and paths that cannot be split, come back unchanged.
std::string entry_path(int system, const std::string& path) {
    if (system != SYS_VMS) return path;
    Links links = vms_path_to_links(path);
    if (links.empty()) return path;
    const std::string& last = links.back();
    if (last.size() <= 4 || !ends_with(last, ".dir")) return path;
    // A relative list of one directory ([.A]) names the entry A.dir itself.
    return vms_links_to_path(links, links.size() - 1) + last;
}

bool vms_make_dir_name(const std::string& typed, std::string* name) {
    if (typed.find('[') != std::string::npos) {
        // The shortest valid form is "[.A]", four characters. A second dot, as in "[.A.B]", would
        // name a nested directory and is refused, with *name left as it was.
        if (typed.size() < 4 || typed.compare(0, 2, "[.") != 0 || typed.back() != ']' ||
            typed.find('.', 2) != std::string::npos)
            return false;
        *name = typed;
        return true;
    }
    *name = typed.find(".dir") == std::string::npos ? typed + ".dir" : typed;
    return true;
}

} // namespace tarvo
