// Backup types, the words that select them and the names of backup files.
#pragma once

#include <optional>
#include <string>

namespace install {

enum backup_type { none, simple, numbered_existing, numbered };

// The suffix simple backups get; "~" unless the caller set another.
extern std::string simple_backup_suffix;

// The name under which dest is kept when it is replaced.
std::string find_backup_file_name(const std::string& dest, backup_type type);

// The type a version-control word names; an unset or empty word is
// numbered_existing.  A word that matches nothing or more than one word is
// reported (context first) and gives none; the program then ends with
// status 2.
std::optional<backup_type> get_version(const char* context, const char* word);

} // namespace install
