// Network probe: the interfaces of /proc/net/dev.
#include <cstring>
#include <string>
#include <unordered_set>

#include "hd_probes.h"

void hd_probe_net(const hd_query* q) {
    if (hd_query_excludes(q, 0, 0, 0, bc_network_interface, -1, -1)) return;
    FILE* f = hd_open_file("/proc/net/dev");
    if (!f) return;
    char line[512], name[16];
    // The interfaces already listed, looked up by name: a walk of the
    // whole list per line would grow with the square of the interfaces.
    std::unordered_set<std::string> known;
    for (unsigned i = 1; i <= hd_count(); ++i) {
        const hd_t* d = hd_record(i);
        if (d->base_class == bc_network_interface && d->unix_dev_name)
            known.insert(d->unix_dev_name);
    }
    for (int skip = 0; skip < 2 && fgets(line, sizeof line, f); ++skip) {
    }
    while (fgets(line, sizeof line, f)) {
        if (sscanf(line, " %15[^:]:", name) != 1) continue;
        if (!known.insert(name).second) continue;
        hd_t* d = hd_new_record();
        d->base_class = bc_network_interface;
        d->unix_dev_name = hd_strdup(name);
        unsigned n;
        auto numbered = [&](const char* format) { return sscanf(name, format, &n) == 1; };
        if (strcmp(name, "lo") == 0) {
            d->sub_class = 0;
        } else if (numbered("eth%u")) {
            d->sub_class = 1;
            d->slot = n;
        } else if (numbered("tr%u")) {
            d->sub_class = 2;
            d->slot = n;
        } else if (numbered("fddi%u")) {
            d->sub_class = 3;
            d->slot = n;
        } else {
            d->sub_class = 128;
        }
    }
    fclose(f);
}
