// Paths of the settings directory in the user's home.
#pragma once

#include <optional>
#include <string>

// Both create ~/.pelko (mode 0700) at first use; none when HOME is unset.
std::optional<std::string> SitelistPath();
std::optional<std::string> OptionsPath();

// Replaces the file at path with data: a temporary file in the same
// directory, flushed to disk, then renamed over it. False (with the reason on
// standard error) when any step fails; the old file is then left as it was.
bool ReplaceFile(const std::string& path, const std::string& data, unsigned mode);
