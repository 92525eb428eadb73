// The built-in help page of each interaction level and of the %-escapes.
#pragma once

namespace vonk {

// Each returns 0 when shown whole, -1 for q or an interrupt, or the key
// typed at a "[MORE]" pause (the caller takes it as the next command).
int help_page();
int help_art();
int help_ng();
int help_ng_for(bool on_group);
int help_subs();
int help_select();
int help_scanart();
int help_scangroup();
int help_scanhelp();
int help_scanvirt();
void help_init();

} // namespace vonk
