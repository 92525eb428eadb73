// Reading, lookup and writing of the scan configuration files.
#include "scf.h"

#include "intrp.h"
#include "util.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace vonk {

// Keeps two lists of "key value" lines in memory, one from the user's file and one from the
// site's. scf_init runs first, because it also sets the path that scf_cleanup writes to. Lookups
// can try the user's list before the site's, while changes go to the user's list alone and reach
// the disk only in scf_cleanup.
static ConfigFileState the_config_file;
ConfigFileState& config_file_state() {
    return the_config_file;
}

// Starts with '#', so read_entries drops it on loading and a save writes it once instead of piling
// up copies.
static const char* const HEADER = "### Vonk configuration file (not for human editing)";

static void read_entries(FILE* fp, std::vector<std::string>& ents) {
    char line[1020];
    while (fgets(line, sizeof line, fp)) {
        if (line[0] == '#') continue;
        size_t n = strlen(line);
        if (n && line[n - 1] == '\n') line[--n] = '\0';
        ents.emplace_back(line);
    }
}

void scf_reset() {
    config_file_state() = ConfigFileState{};
}

void scf_init() {
    scf_reset();
    config_file_state().scf_config_fname = filexp("%./.vonkconfig");
    FILE* fp = fopen(config_file_state().scf_config_fname.c_str(), "r");
    // Only a missing file is created. Opening with "w" after another kind of failure could empty a
    // file that exists but can't be read.
    if (!fp && errno == ENOENT) {
        FILE* nf = fopen(config_file_state().scf_config_fname.c_str(), "w");
        if (nf) {
            fprintf(nf, "%s\n", HEADER);
            fclose(nf);
            fp = fopen(config_file_state().scf_config_fname.c_str(), "r");
        }
    }
    if (fp) {
        read_entries(fp, config_file_state().scf_ents);
        fclose(fp);
    }
    FILE* sp = fopen(filexp("%X/vonkconfig"), "r");
    if (!sp) sp = fopen(filexp("%X/.vonkconfig"), "r");
    if (sp) {
        read_entries(sp, config_file_state().scf_s_ents);
        fclose(sp);
    }
}

// The first match wins. For SCANVI (len 6) the entry "SCANVI 1" gives a pointer to offset 7, "1";
// an entry without a value gives "", and no match gives null. The pointer leads into the entry
// itself, so don't keep it across scf_newval or scf_reset.
static const char* lookup(const std::vector<std::string>& ents, const char* key) {
    size_t len = strlen(key);
    for (const std::string& e : ents)
        if (e.compare(0, len, key) == 0)
            return e.size() > len ? e.c_str() + len + 1 : e.c_str() + e.size();
    return nullptr;
}

const char* scf_getval(const char* key, int which) {
    if (which & 2)
        if (const char* v = lookup(config_file_state().scf_ents, key)) return v;
    if (which & 1)
        if (const char* v = lookup(config_file_state().scf_s_ents, key)) return v;
    return nullptr;
}

void scf_newval(const char* key, const char* value) {
    size_t len = strlen(key);
    std::string entry = std::string(key) + " " + value;
    for (std::string& e : config_file_state().scf_ents) {
        if (e.compare(0, len, key) != 0) continue;
        const char* old = e.size() > len ? e.c_str() + len + 1 : "";
        // An equal value leaves scf_changed alone, so scf_cleanup has no needless rewrite to do.
        if (strcmp(old, value) == 0) return;
        e = entry;
        config_file_state().scf_changed = true;
        return;
    }
    config_file_state().scf_ents.push_back(entry);
    config_file_state().scf_changed = true;
}

void scf_cleanup() {
    if (!config_file_state().scf_changed || config_file_state().scf_config_fname.empty()) return;
    util_state().waiting = true; // the stop and interrupt catchers keep still meanwhile
    std::string tmp = config_file_state().scf_config_fname + ".tmp";
    FILE* fp = fopen(tmp.c_str(), "w");
    bool ok = fp != nullptr;
    if (fp) {
        fprintf(fp, "%s\n", HEADER);
        for (const std::string& e : config_file_state().scf_ents)
            fprintf(fp, "%s\n", e.c_str());
        // The data must be on disk before the rename puts it in place of the old file.
        ok = fflush(fp) == 0 && fsync(fileno(fp)) == 0;
        // fclose stands first so that the file is closed even when the flush failed.
        ok = fclose(fp) == 0 && ok;
    }
    // The old file stays whole until the rename. On failure scf_changed stays set, so a later call
    // tries again.
    if (ok && rename(tmp.c_str(), config_file_state().scf_config_fname.c_str()) == 0)
        config_file_state().scf_changed = false;
    else {
        unlink(tmp.c_str());
        printf("Can't create %s\n", config_file_state().scf_config_fname.c_str());
    }
    util_state().waiting = false;
}

} // namespace vonk
