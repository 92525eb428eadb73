// The scan configuration store: a user file and a site file of
// "KEY value" lines that the settings lookup consults.
#pragma once

#include <string>
#include <vector>

namespace vonk {

// The configuration file: the user's and the site's.  A fresh one is
// nothing read.
struct ConfigFileState {
    std::vector<std::string> scf_ents;   // the user's entries ("key value")
    std::vector<std::string> scf_s_ents; // the site's entries
    std::string scf_config_fname;        // the user's file
    bool scf_changed = false;            // the user's entries differ from the file
};
ConfigFileState& config_file_state();

void scf_init();
// which: bit 2 the user entries, bit 1 the site entries (user first)
const char* scf_getval(const char* key, int which);
void scf_newval(const char* key, const char* value);
void scf_cleanup();
void scf_reset(); // forget everything (for a fresh start)

} // namespace vonk
