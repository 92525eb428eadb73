// Creating a directory with all its missing parents (install -d and -D).
#pragma once

#include <sys/types.h>

namespace install {

// Creates path and its missing parents.  The last component gets mode, the
// parents parent_mode; owner and group of -1 leave that attribute alone.
// verbose_format, when given, is reported with the name of each directory
// made.  Returns 0 on success, 1 after reporting a failure.
int make_path(const char* path, mode_t mode, mode_t parent_mode, uid_t owner, gid_t group,
              const char* verbose_format);

} // namespace install
