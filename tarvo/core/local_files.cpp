// Local-file helpers (see local_files.h).
#include "local_files.h"

#include "diag_log.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarvo {

namespace {

// Prepares local paths for writing and sorts name lists. ensure_local_writable asks the parent
// directory whether a missing file can be created, and unique_local_name looks for a free name by
// adding a number. sort_strings is a separate quicksort that works in place with a stack of its
// own.
std::string parent_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace

bool ensure_local_writable(int pane, const std::string& path) {
    if (::access(path.c_str(), W_OK) == 0) return true;
    int err = errno;
    std::string dir = parent_of(path);
    if (err == ENOENT) {
        if (::access(dir.c_str(), W_OK) == 0) return true;
        log_local_error(pane, path);
        return false;
    }
    // A file that refuses writing is given mode 0600, which only its owner or root can do; the new
    // mode stays.
    if (err == EACCES && ::access(dir.c_str(), W_OK) == 0 && ::chmod(path.c_str(), 0600) == 0)
        return true;
    // Set again for the log, since the string work above may have changed errno.
    if (err != EACCES) errno = err;
    log_local_error(pane, path);
    return false;
}

// Tries "a", then "a.1" to "a.99". lstat makes a dangling link count as taken, and an error other
// than ENOENT gives no name, because it does not show the name to be free.
std::optional<std::string> unique_local_name(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return path;
        return std::nullopt;
    }
    for (int i = 1; i <= 99; ++i) {
        std::string name = path + "." + std::to_string(i);
        if (::lstat(name.c_str(), &st) != 0) {
            if (errno == ENOENT) return name;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void sort_strings(std::vector<std::string>& a, size_t count,
                  int (*compare)(const std::string&, const std::string&)) {
    if (count > a.size()) count = a.size();
    // Also keeps count - 1 below from wrapping around at 0.
    if (count < 2) return;
    std::vector<std::pair<size_t, size_t>> stack; // ranges [lo, hi]
    stack.push_back({0, count - 1});
    while (!stack.empty()) {
        auto [lo, hi] = stack.back();
        stack.pop_back();
        while (hi > lo) {
            // Up to four elements are sorted by insertion, so the first, middle and last positions
            // used below are distinct.
            if (hi - lo < 4) {
                for (size_t i = lo + 1; i <= hi; ++i)
                    for (size_t j = i; j > lo && compare(a[j - 1], a[j]) > 0; --j)
                        std::swap(a[j - 1], a[j]);
                break;
            }
            // Pivot: the median of the first, middle and last elements, moved
            // to the front, so sorted input does not make the sort quadratic.
            size_t mid = lo + (hi - lo) / 2;
            if (compare(a[mid], a[lo]) < 0) std::swap(a[mid], a[lo]);
            if (compare(a[hi], a[lo]) < 0) std::swap(a[hi], a[lo]);
            if (compare(a[hi], a[mid]) < 0) std::swap(a[hi], a[mid]);
            std::swap(a[lo], a[mid]);
            // Elements up to `store` are smaller than the pivot at lo: 3 5 1 4 2 becomes 3 1 2 4
            // 5, and the swap after the loop gives 2 1 3 4 5 with the pivot in its final place.
            size_t store = lo;
            for (size_t i = lo + 1; i <= hi; ++i)
                if (compare(a[i], a[lo]) < 0) std::swap(a[++store], a[i]);
            std::swap(a[lo], a[store]);
            // The larger part waits on the stack; the smaller one goes on.
            if (store - lo < hi - store) {
                if (store + 1 < hi) stack.push_back({store + 1, hi});
                // Nothing lies left of the pivot; with store at 0, store - 1 would wrap around.
                if (store == lo) break;
                hi = store - 1;
            } else {
                if (store > lo + 1) stack.push_back({lo, store - 1});
                lo = store + 1;
            }
        }
    }
}

} // namespace tarvo
