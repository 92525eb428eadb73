// Copying one file to one destination name, keeping a backup of what it
// replaces and putting the backup back when the copy fails.
#pragma once

#include "backupfile.h"

namespace install {

struct cp_options {
    backup_type backup = none;
    bool preserve_timestamps = false;
    bool verbose = false;
};

// Copies source to dest and leaves dest with mode 0600.  Returns 0 with
// *dest_desc open on the new dest, so that the caller sets its attributes on
// the very file that was written; returns 1 after reporting a failure.
int copy(const char* source, const char* dest, const cp_options& options, int* dest_desc);

} // namespace install
