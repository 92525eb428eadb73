// The hardware root's path mapping.
#include "Z2HwRoot.h"

#include <cstdlib>

// Both functions consult the environment on every call; root and path are joined without adding a
// slash.
const char* z2HwRoot() {
    const char* root = getenv("Z2_HWROOT");
    return root && *root ? root : nullptr;
}

std::string z2HwPath(const char* path) {
    const char* root = z2HwRoot();
    return root ? std::string(root) + path : std::string(path);
}
