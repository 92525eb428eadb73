// A look at a compiled message catalogue before the C library reads it:
// catalogues come from update media, and the library trusts the offsets in
// them.
#pragma once

#include <string>
#include <vector>

// True when `path` holds a catalogue whose magic number is right and whose
// tables and strings all lie inside the file; `why` then stays untouched,
// else it says what is wrong.
bool isSoundMessageCatalogue(const std::string& path, std::string& why);

// The catalogue files that the C library may open for `language` (a list
// separated by ":" as in LANGUAGE, each entry a locale name whose territory,
// codeset and modifier may be left out) under directory/LANG/LC_MESSAGES.
std::vector<std::string> catalogueFiles(const std::string& directory, const std::string& language,
                                        const std::string& domain);
