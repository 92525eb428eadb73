// Automatic answers to new-group offers from AUTOSUBSCRIBE and AUTOUNSUBSCRIBE.
#pragma once

namespace vonk {

char auto_subscribe(const char* name);
bool matchlist(const char* list, const char* name);

} // namespace vonk
