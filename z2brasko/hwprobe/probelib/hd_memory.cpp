// Memory probe: the machine's memory size from /proc/kcore, or from
// /proc/meminfo where kcore is missing or spans a 64-bit address space.
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "hd_probes.h"

namespace {
// Records the memory size twice, as counted and rounded, taking it from the size of kcore or else
// from the MemTotal line. The record is made before the size is known, so a failure still leaves
// one carrying the error.
bool memTotal(uint64_t& bytes) {
    FILE* f = hd_open_file("/proc/meminfo");
    if (!f) return false;
    char line[256];
    unsigned long long kb;
    bool found = false;
    while (!found && fgets(line, sizeof line, f))
        found = sscanf(line, "MemTotal: %llu", &kb) == 1;
    fclose(f);
    if (found) bytes = kb * 1024;
    return found;
}
} // namespace

void hd_probe_memory(const hd_query* q) {
    if (hd_query_excludes(q, 0, 0, 0, bc_internal, 2, 0)) return;
    hd_t* d = hd_new_record();
    d->base_class = bc_internal;
    d->sub_class = 2;
    struct stat st;
    bool kcore = stat(hd_path("/proc/kcore").c_str(), &st) == 0;
    // Kept now, because the meminfo fallback may change errno.
    int error = kcore ? 0 : errno;
    uint64_t s = 0;
    if (kcore && static_cast<uint64_t>(st.st_size) <= (1ull << 40)) {
        s = static_cast<uint64_t>(st.st_size);
        uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        // The size of kcore is taken as one page more than the memory; the test keeps the unsigned
        // subtraction from wrapping.
        if (page < s) s -= page;
    } else if (!memTotal(s)) {
        d->err = static_cast<unsigned>(error);
        if (error) d->err_text1 = hd_strdup(strerror(error));
        d->err_text2 = hd_strdup("/proc/kcore");
        return;
    }
    hd_add_res(&d->res, res_mem, 0, s, 0);
    // Rounds to the nearest multiple of 256 KiB: 0x7fe0000 becomes 0x8000000, while 0x7fd0000
    // becomes 0x7fc0000.
    hd_add_res(&d->res, res_phys_mem, (s + 0x20000) & ~0x3ffffull, 0, 0);
}
