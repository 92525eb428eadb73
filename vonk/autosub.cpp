// Comma-separated group pattern lists; the last matching piece decides.
#include "autosub.h"

#include "final.h"
#include "intrp.h"
#include "ngsrch.h"

#include <cstdio>
#include <string>

namespace vonk {

// Answers for a new group name from two pattern lists: a match in AUTOSUBSCRIBE gives ':' before
// AUTOUNSUBSCRIBE is looked at, and 0 means that neither list accepted the name.
bool matchlist(const char* list, const char* name) {
    bool result = false;
    std::string all = list;
    size_t pos = 0;
    // The <= also admits the empty piece of an empty list or after a trailing comma: "a," has size
    // 2, runs at pos 0 and 2, and stops at 3.
    while (pos <= all.size()) {
        size_t comma = all.find(',', pos);
        if (comma == std::string::npos) comma = all.size();
        std::string piece = all.substr(pos, comma - pos);
        pos = comma + 1;
        bool exclude = !piece.empty() && piece[0] == '!';
        if (exclude) piece.erase(0, 1);
        COMPEX c;
        init_compex(&c);
        if (const char* err = ng_comp(&c, piece.c_str(), true, true)) {
            printf("\n%s\n", err);
            finalize(1);
        }
        if (execute(&c, name)) result = !exclude;
        free_compex(&c);
    }
    return result;
}

char auto_subscribe(const char* name) {
    if (const char* s = getval("AUTOSUBSCRIBE", nullptr); s && matchlist(s, name)) return ':';
    if (const char* s = getval("AUTOUNSUBSCRIBE", nullptr); s && matchlist(s, name)) return '!';
    return 0;
}

} // namespace vonk
