// The component base, the creator lists and the broker's search over the
// level directories.
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Z2Component.h"
#include "Z2Log.h"

ZSLValue Z2Component::evaluate(const ZSLValue&) {
    logMessage(5, "libz2", 3, "component %s: stub function Z2Component::evaluate() called",
               name().c_str());
    return ZSLValue(ZSLNull());
}

void Z2Component::result(const ZSLValue&) {}
void Z2Component::setServerOptions(int, char**) {}

ZSLValue Z2Component::doActualWork(Z2Component*) {
    logMessage(5, "libz2", 4, "component %s: stub function Z2Component::doActualWork() called",
               name().c_str());
    return ZSLValue(ZSLNull());
}

void Z2Component::setArguments(const ZSLValue&) {}

namespace {
constexpr int numberOfLists = 5;

// Made on first use, so that creators registered during static
// initialisation of any file find the lists ready.
std::vector<Z2ComponentCreator*>* createCreatorLists() {
    static std::vector<Z2ComponentCreator*> lists[numberOfLists];
    return lists;
}

const char* const levels[] = {"/floppy",        "/z2update",  "/usr/local/lib/Zarn2",
                              "/usr/lib/Zarn2", "/lib/Zarn2", "/var/lib/Zarn2",
                              "/lib/Zarn2"};
} // namespace

Z2ComponentCreator::Z2ComponentCreator(int list) {
    registerCreator(this, list);
}

Z2Component* Z2ComponentCreator::create(const char*) {
    return nullptr;
}

Z2Component* Z2ComponentCreator::createInLevel(const char* name, int level, int currentLevel) {
    return level == currentLevel ? create(name) : nullptr;
}

void registerCreator(Z2ComponentCreator* creator, int list) {
    if (list < 0 || list >= numberOfLists) return;
    createCreatorLists()[list].push_back(creator);
}

namespace {
constexpr int builtinList = 0;

bool sameDirectory(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Which levels have their directory searched.  One directory can stand in
// the search path under several names (with a merged /usr, /lib/Zarn2 is
// /usr/lib/Zarn2): it is searched once, at its first level, except that the
// current level's directory is searched where its own name first stands, so
// that at the current level the built-ins still come first.
std::vector<bool> searchedLevels(int current) {
    int n = numberOfLevels();
    std::vector<struct stat> ids(n);
    std::vector<bool> exists(n), searched(n, true);
    for (int i = 0; i < n; ++i)
        exists[i] = stat(levels[i], &ids[i]) == 0;
    bool currentExists = current >= 0 && current < n && exists[current];
    for (int i = 0; i < n; ++i) {
        if (!exists[i]) continue;
        int home = i;
        if (currentExists && sameDirectory(ids[i], ids[current])) {
            for (int j = 0; j < n; ++j)
                if (strcmp(levels[j], levels[current]) == 0) {
                    home = j;
                    break;
                }
        } else {
            for (int j = 0; j < i; ++j)
                if (exists[j] && sameDirectory(ids[j], ids[i])) {
                    home = j;
                    break;
                }
        }
        searched[i] = home == i;
    }
    return searched;
}
} // namespace

Z2Component* createComponent(const char* name, bool wantClient, bool wantServer) {
    std::vector<Z2ComponentCreator*>* lists = createCreatorLists();
    if (!name) return nullptr;
    int current = componentLevel();
    std::vector<bool> searched = searchedLevels(current);
    for (int level = 0; level < numberOfLevels(); ++level) {
        for (int list = 0; list < numberOfLists; ++list) {
            // Only the built-ins look at no directory.
            if (!searched[level] && list != builtinList) continue;
            for (Z2ComponentCreator* creator : lists[list]) {
                bool server = creator->isServerCreator();
                if (!((wantServer && server) || (wantClient && !server))) continue;
                if (Z2Component* c = creator->createInLevel(name, level, current)) return c;
            }
        }
    }
    return nullptr;
}

Z2Component* createClient(const char* name) {
    return createComponent(name, true, false);
}

Z2Component* createServer(const char* name) {
    return createComponent(name, false, true);
}

int componentLevel() {
    const char* env = getenv("Z2LEVEL");
    if (env) return static_cast<int>(strtol(env, nullptr, 10));
    return defaultLevel();
}

int defaultLevel() {
    for (int i = 0; i < numberOfLevels(); ++i)
        if (strcmp(levels[i], "/lib/Zarn2") == 0) return i;
    return 6;
}

int numberOfLevels() {
    return static_cast<int>(sizeof levels / sizeof levels[0]);
}

const char* levelDirectory(int level) {
    if (level < 0 || level >= numberOfLevels()) return "";
    return levels[level];
}

std::string levelPath(int level, const std::string& relative) {
    std::string path = levelDirectory(level);
    if (path.empty() || path.back() != '/') path += '/';
    return path + relative;
}

std::string componentPath(const char* name, bool server, int level) {
    std::string relative = std::string(server ? "servers/" : "clients/") + name;
    std::string path = levelPath(level, relative);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::string();
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IXOTH)) return std::string();
    if (!isTrustedComponentFile(level, relative)) return std::string();
    return path;
}

bool isTrustedComponentFile(int level, const std::string& relative) {
    // Removable and update media are level directories too, and what is
    // found there runs as root: anybody who could change the file, or swap
    // it by writing a directory above it, could run anything.
    std::string part;
    for (size_t i = 0; i <= relative.size(); ++i) {
        if (i < relative.size() && relative[i] != '/') continue;
        part = relative.substr(0, i);
        std::string path = levelPath(level, part);
        struct stat st;
        if (stat(path.c_str(), &st) != 0) return true;
        if (st.st_mode & (S_IWGRP | S_IWOTH)) {
            logMessage(3, "libz2", 9, "Refused component %s: %s can be written by others",
                       levelPath(level, relative).c_str(), path.c_str());
            return false;
        }
        if (st.st_uid != 0 && st.st_uid != geteuid()) {
            logMessage(3, "libz2", 10, "Refused component %s: %s belongs to user %d",
                       levelPath(level, relative).c_str(), path.c_str(),
                       static_cast<int>(st.st_uid));
            return false;
        }
    }
    return true;
}

// What the levels give is closed across exec whatever the caller asks: a
// command the program starts inherits none of its files.
int openInLevels(const char* relative, int flags, mode_t mode) {
    for (int level = 0; level < numberOfLevels(); ++level) {
        int fd = open(levelPath(level, relative).c_str(), flags | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
    }
    return -1;
}

FILE* fopenInLevels(const char* relative, const char* mode, int level) {
    const std::string closedOnExec = std::string(mode) + "e";
    for (int i = 0; i < numberOfLevels(); ++i) {
        if (level >= 0 && i != level) continue;
        if (FILE* f = fopen(levelPath(i, relative).c_str(), closedOnExec.c_str())) return f;
    }
    return nullptr;
}
