// The creator of the "qt" component.  It lives in the program, while the Qt
// front-end itself is a module loaded the first time "qt" is asked for, so
// that a run without it does not load Qt and the libraries under it.
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

#include "Z2Component.h"
#include "Z2Log.h"

namespace {
using QtFactory = Z2Component* (*)();

// The module sits beside the program, installed as in the build tree.
std::string modulePath() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "z2brasko-qt.so";
    std::string path(self, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + "z2brasko-qt.so";
}

QtFactory loadFactory() {
    static QtFactory factory = nullptr;
    if (factory) return factory;
    std::string path = modulePath();
    // Binding every function of Qt at once would make "qt" start slower
    // than when Qt was linked in; the program carries everything the module
    // asks of it (see the build), so lazy binding finds it all.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        logMessage(3, "qt", 1, "Can't load the Qt front-end %s: %s", path.c_str(), why ? why : "");
        return nullptr;
    }
    factory = reinterpret_cast<QtFactory>(dlsym(module, "z2CreateQtComponent"));
    if (!factory) {
        const char* why = dlerror();
        logMessage(3, "qt", 2, "Can't load the Qt front-end %s: %s", path.c_str(), why ? why : "");
        dlclose(module);
    }
    return factory;
}

class Z2CCQt : public Z2ComponentCreator {
  public:
    Z2CCQt() : Z2ComponentCreator(0) {}
    Z2Component* create(const char* name) override {
        if (!name || strcmp(name, "qt") != 0) return nullptr;
        QtFactory factory = loadFactory();
        return factory ? factory() : nullptr;
    }
    bool isServerCreator() override { return true; }
};
Z2CCQt qtCreator;
} // namespace
