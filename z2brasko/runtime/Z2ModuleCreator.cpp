// Loading a front-end module the first time its front-end is asked for.
#include "Z2ModuleCreator.h"

#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

#include "Z2Log.h"

namespace {
// The modules sit beside the program, installed as in the build tree.
std::string besideProgram(const char* file) {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return file;
    std::string path(self, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1) + file;
}
} // namespace

Z2ModuleCreator::Factory Z2ModuleCreator::load() {
    if (factory_) return factory_;
    std::string path = besideProgram(module_.file);
    // Binding every function of a toolkit at once would make its front-end
    // start slower than when it was linked in; the program carries
    // everything a module asks of it (see the build), so lazy binding finds
    // it all.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        logMessage(3, module_.component, module_.firstMessage, "Can't load the %s front-end %s: %s",
                   module_.title, path.c_str(), why ? why : "");
        return nullptr;
    }
    factory_ = reinterpret_cast<Factory>(dlsym(module, module_.entry));
    if (!factory_) {
        const char* why = dlerror();
        logMessage(3, module_.component, module_.firstMessage + 1,
                   "Can't load the %s front-end %s: %s", module_.title, path.c_str(),
                   why ? why : "");
        dlclose(module);
    }
    return factory_;
}

Z2Component* Z2ModuleCreator::create(const char* name) {
    if (!name || strcmp(name, module_.component) != 0) return nullptr;
    Factory factory = load();
    return factory ? factory() : nullptr;
}
