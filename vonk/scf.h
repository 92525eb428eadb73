// The scan configuration store: a user file and a site file of
// "KEY value" lines that the settings lookup consults.
#pragma once

#include <string>
#include <vector>

namespace vonk {

extern std::vector<std::string> scf_ents, scf_s_ents;
extern std::string scf_config_fname;
extern bool scf_changed;

void scf_init();
// which: bit 2 the user entries, bit 1 the site entries (user first)
const char* scf_getval(const char* key, int which);
void scf_newval(const char* key, const char* value);
void scf_cleanup();
void scf_reset(); // forget everything (for a fresh start)

} // namespace vonk
