// What polezeld hands to the editor server: the mode chosen by the program's
// name, the file entries from the arguments and the request text.
#pragma once

#include <string>
#include <vector>

namespace polezeld {

enum class Mode { Plain, Cozeld, Fzeld };

Mode modeFromProgramName(const std::string& argv0);
const char* requestPropertyName(Mode mode);

// One entry per file; after "-buffer" the following files form one entry.
// Each entry keeps its paths apart so that zeld can be given one argument
// per path.
using Entry = std::vector<std::string>;
std::vector<Entry> buildEntries(Mode mode, const std::vector<std::string>& args,
                                const std::string& cwd);

// "%12ld" window id, every entry (its paths joined by blanks) ended by a zero
// byte, then two more zero bytes.
std::string requestText(long windowId, const std::vector<Entry>& entries);

// "ZELD_SERVER", then "_" host (when known), then "_" user (when set).
std::string serverAtomName(const std::string& host, const char* user);

} // namespace polezeld
