// The component base, the creator lists and the broker's search over the
// level directories.
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

Z2Component* createComponent(const char* name, bool wantClient, bool wantServer) {
    std::vector<Z2ComponentCreator*>* lists = createCreatorLists();
    if (!name) return nullptr;
    for (int level = 0; level < numberOfLevels(); ++level) {
        for (int list = 0; list < numberOfLists; ++list) {
            for (Z2ComponentCreator* creator : lists[list]) {
                bool server = creator->isServerCreator();
                if (!((wantServer && server) || (wantClient && !server))) continue;
                if (Z2Component* c = creator->createInLevel(name, level, componentLevel()))
                    return c;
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
    std::string path = levelPath(level, std::string(server ? "servers/" : "clients/") + name);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::string();
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IXOTH)) return std::string();
    return path;
}

int openInLevels(const char* relative, int flags, mode_t mode) {
    for (int level = 0; level < numberOfLevels(); ++level) {
        int fd = open(levelPath(level, relative).c_str(), flags, mode);
        if (fd >= 0) return fd;
    }
    return -1;
}

FILE* fopenInLevels(const char* relative, const char* mode, int level) {
    for (int i = 0; i < numberOfLevels(); ++i) {
        if (level >= 0 && i != level) continue;
        if (FILE* f = fopen(levelPath(i, relative).c_str(), mode)) return f;
    }
    return nullptr;
}
