// Path-name helpers of install.
#include "pathname.h"

#include <cstring>
#include <sys/stat.h>

namespace install {

const char* last_component(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

std::string dir_name(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    std::size_t end = slash;
    while (end > 0 && path[end - 1] == '/')
        --end;
    if (end == 0) end = 1;
    return path.substr(0, end);
}

std::string path_join(const std::string& directory, const std::string& name) {
    bool dir_slash = !directory.empty() && directory.back() == '/';
    bool name_slash = !name.empty() && name.front() == '/';
    if (dir_slash && name_slash) return directory + name.substr(1);
    if (dir_slash || name_slash) return directory + name;
    return directory + "/" + name;
}

void strip_trailing_slashes(std::string& path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
}

bool is_directory(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace install
