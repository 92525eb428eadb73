// Offering groups the user has not met: new groups since the last run, and
// active groups that match the restriction.
#pragma once

namespace vonk {

bool find_new_groups();
bool scanactive();
bool newlist(bool from_server);
void addng_init();

} // namespace vonk
