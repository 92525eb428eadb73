// Processor probe: one device per processor of /proc/cpuinfo.
#include <cstdlib>
#include <cstring>

#include "hd_probes.h"

namespace {
// Turns the text of /proc/cpuinfo into one record per processor. The probe collects the values
// line by line in a single Values, and closeProcessor makes a record of them and empties it
// whenever the next processor begins and once more at the end. The measured clock is rounded on
// the way.
struct Values {
    char model_name[80], vendor[80];
    bool has_model_name, has_vendor;
    unsigned mhz, cache, family, model, stepping;
};

void closeProcessor(Values& v, unsigned& number) {
    // The first "processor" line comes before any value, so nothing is recorded then. A block with
    // neither model name nor vendor is dropped and uses up no slot number.
    if (v.has_model_name || v.has_vendor) {
        hd_t* d = hd_new_record();
        d->base_class = bc_internal;
        d->sub_class = 3;
        d->slot = number++;
        auto* cpu = static_cast<hd_cpu_info*>(hd_alloc(1, sizeof(hd_cpu_info)));
        cpu->architecture = arch_intel;
        cpu->boot = boot_lilo;
        cpu->family = v.family;
        cpu->model = v.model;
        cpu->stepping = v.stepping;
        cpu->cache = v.cache;
        cpu->clock = hd_cpu_clock(v.mhz);
        cpu->model_name = v.has_model_name ? hd_strdup(v.model_name) : nullptr;
        cpu->vend_name = v.has_vendor ? hd_strdup(v.vendor) : nullptr;
        d->ext_kind = ext_cpu;
        d->ext = cpu;
    }
    // Without this, a line absent for the next processor would leave it the value of the one
    // before.
    v = Values{};
}
} // namespace

// Rounds a measured clock to the marketed one (233, 266, 300, 350 ...).
unsigned hd_cpu_clock(unsigned m) {
    // 40 and 90 are handled apart because no step below covers them.
    if (m >= 38 && m <= 42) return 40;
    if (m >= 88 && m <= 92) return 90;
    // Adding 2 keeps clocks just below a full hundred together with those just above: 299 becomes
    // 301, remainder 1, which is set to 2 and gives 300. Likewise 265 becomes 267, then 268, and
    // ends as 266. A clock that fits no step comes back unchanged.
    unsigned n = m + 2, h = n / 100, r = n % 100;
    const struct {
        unsigned from, to, value;
    } steps[] = {{0, 4, 2},    {25, 29, 27}, {33, 37, 35}, {50, 54, 52},
                 {66, 70, 68}, {75, 79, 77}, {80, 84, 82}};
    for (const auto& s : steps)
        if (r >= s.from && r <= s.to) {
            r = s.value;
            break;
        }
    return h * 100 + r - 2;
}

void hd_probe_cpu(const hd_query* q) {
    if (hd_query_excludes(q, 0, 0, 0, bc_internal, 3, 0)) return;
    FILE* f = hd_open_file("/proc/cpuinfo");
    if (!f) return;
    Values v{};
    unsigned number = 0, ignored;
    char* line = nullptr;
    size_t size = 0;
    while (getline(&line, &size, f) > 0) {
        // A blank in the format matches any run of blanks and tabs, also none. "model :" does not
        // take a "model name" line, since the colon must follow. The width 79 leaves room for the
        // NUL.
        if (sscanf(line, "model name : %79[^\n]", v.model_name) == 1)
            v.has_model_name = true;
        else if (sscanf(line, "vendor_id : %79[^\n]", v.vendor) == 1)
            v.has_vendor = true;
        // NOLINTNEXTLINE(bugprone-branch-clone): each form only takes its line
        else if (sscanf(line, "bogomips : %u", &ignored) == 1) {
        } else if (sscanf(line, "cpu MHz : %u", &v.mhz) == 1) {
        } else if (sscanf(line, "cache size : %u KB", &v.cache) == 1) {
        } else if (sscanf(line, "cpu family : %u", &v.family) == 1) {
        } else if (sscanf(line, "model : %u", &v.model) == 1) {
        } else if (sscanf(line, "stepping : %u", &v.stepping) == 1) {
        } else if (strncmp(line, "processor", 9) == 0) {
            closeProcessor(v, number);
        }
    }
    // No further "processor" line follows the last block, so it is closed here.
    closeProcessor(v, number);
    free(line);
    fclose(f);
}
