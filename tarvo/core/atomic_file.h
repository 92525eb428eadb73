// Replacing a user's file without ever leaving it half written.
#pragma once
#include <string>
#include <sys/types.h>

namespace tarvo {

// Writes the data to a temporary file beside `path`, flushes it to disk and
// renames it over `path`.  False (errno set) when any step fails; the old
// file is then untouched.
bool write_file_atomically(const std::string& path, const std::string& data, mode_t mode);

} // namespace tarvo
