// wendle: starts the login banner program with an effect picked at random
// from a list file, after the list's optional first command.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t bannerLimit = 1022; // line 1
constexpr size_t lineLimit = 254;    // every other line, line end included
constexpr size_t effectLimit = 79;
constexpr size_t fileLimit = 191;
constexpr size_t maxEntries = 32;

struct Entry {
    std::string effect; // before the first ":"
    std::string file;   // after it, further ":" dropped, line end kept
};

// Reads one whole line; only its first `limit` characters are kept, so an
// overlong line never spills into the next one.
bool readLine(FILE* f, size_t limit, std::string& out) {
    out.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (out.size() < limit) out += static_cast<char>(c);
        if (c == '\n') break;
    }
    return any;
}

std::string dropLast(std::string s) {
    if (!s.empty()) s.pop_back();
    return s;
}

void run(const std::string& command) {
    std::fprintf(stderr, "Pellam Random Effect executing: %s\n", command.c_str());
    std::fflush(stderr);
    std::fflush(stdout);
    if (std::system(command.c_str()) == -1) std::perror("wendle");
}

bool onlyRootWrites(const struct stat& st) {
    if (st.st_uid != 0) return false;
    if (st.st_mode & S_IWOTH) return false;
    if ((st.st_mode & S_IWGRP) && st.st_gid != 0) return false;
    return true;
}

// Whoever may write a directory on the way to the list may put another file
// (a link to any file of root's) in the list's place.  A sticky directory of
// root's lets no one else rename or remove root's entries.
bool onlyRootReplaces(const std::string& dir) {
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) return false;
    return onlyRootWrites(st) || (st.st_uid == 0 && (st.st_mode & S_ISVTX));
}

// The first directory of path's that someone other than root may change, or
// "" when there is none.  Both the path as given and the one its links lead
// to are walked up to "/".
std::string unsafeDirectory(const char* name) {
    std::vector<std::string> paths;
    std::string given = name;
    if (given.empty() || given[0] != '/') {
        std::vector<char> cwd(PATH_MAX);
        if (getcwd(cwd.data(), cwd.size()) == nullptr) return ".";
        given = std::string(cwd.data()) + "/" + given;
    }
    paths.push_back(given);
    if (char* real = realpath(name, nullptr)) {
        paths.emplace_back(real);
        std::free(real);
    }
    for (std::string path : paths) {
        for (;;) {
            size_t slash = path.find_last_of('/');
            if (slash == std::string::npos) break;
            path.erase(slash == 0 ? 1 : slash);
            if (!onlyRootReplaces(path)) return path;
            if (path == "/") break;
        }
    }
    return "";
}

// As root, a list that someone else could edit, or put in place, would run
// their commands.
bool safeForRoot(FILE* f, const char* name) {
    if (geteuid() != 0) return true;
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !onlyRootWrites(st)) {
        std::fprintf(stderr, "wendle: %s can be written by others than root; not used\n", name);
        return false;
    }
    std::string dir = unsafeDirectory(name);
    if (dir.empty()) return true;
    std::fprintf(stderr,
                 "wendle: %s: its directory %s can be written by others than root; not used\n",
                 name, dir.c_str());
    return false;
}

} // namespace

static int wendleMain(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: wendle <config_database>\n", stderr);
        return 1;
    }
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    FILE* f = std::fopen(argv[1], "r");
    if (!f) {
        std::fputs("Could not open the pellam configuration-files list\n", stderr);
        return 1;
    }
    if (!safeForRoot(f, argv[1])) {
        std::fclose(f);
        return 1;
    }

    std::string banner, first, line;
    bool haveBanner = readLine(f, bannerLimit, banner);
    bool haveFirst = haveBanner && readLine(f, lineLimit, first);
    std::vector<Entry> entries;
    while (haveFirst && entries.size() < maxEntries && readLine(f, lineLimit, line)) {
        Entry e;
        size_t colon = line.find(':');
        e.effect = line.substr(0, colon).substr(0, effectLimit);
        if (colon != std::string::npos) {
            for (char c : line.substr(colon + 1))
                if (c != ':') e.file += c;
            e.file = e.file.substr(0, fileLimit);
        }
        entries.push_back(e);
    }
    std::fclose(f);
    if (entries.empty()) {
        std::fputs("The pellam configuration-files list names no effect\n", stderr);
        return 1;
    }

    banner = dropLast(banner) + " -file ";
    first = dropLast(first);
    const Entry& chosen = entries[static_cast<size_t>(std::rand()) % entries.size()];
    // The list is configuration its owner trusts (as root only a list of
    // root's own is read): its texts are shell text, so an entry may give the
    // banner program further arguments or use variables.  An entry without
    // ":" is all first part, line end included.
    if (first != "none" && first != "NONE") run(first + " " + chosen.effect);
    run(banner + chosen.file);
    return 0;
}

int main(int argc, char** argv) {
    try {
        return wendleMain(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("Memory allocation error\n", stderr);
        return 1;
    }
}
