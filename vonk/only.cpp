// Restriction patterns, compiled once, matched against group names.
#include "only.h"

#include "common.h"
#include "final.h"
#include "ngsrch.h"
#include "sw.h"

#include <cstdio>

namespace vonk {

// Holds a restriction to certain groups: patterns are compiled as they are added, a group name
// passes if one of them matches, and ending the restriction frees them. The compiled forms here
// and the texts in reader_state().ngtodo run side by side under one count, maxngtodo; a count of
// zero lets each name through.
static OnlyState the_only;
OnlyState& only_state() {
    return the_only;
}

void only_setngtodo(const char* pattern) {
    if (!*pattern || only_state().maxngtodo >= 512) return;
    COMPEX* c = &only_state().compextodo[only_state().maxngtodo];
    init_compex(c);
    if (const char* err = ng_comp(c, pattern, true, true)) {
        printf("\n%s\n", err);
        finalize(1);
    }
    reader_state().ngtodo.emplace_back(pattern);
    // Counted last, once the compiled form and its text are both in place at this index.
    only_state().maxngtodo++;
}

bool inlist(const char* text) {
    if (!only_state().maxngtodo) return true;
    for (int i = 0; i < only_state().maxngtodo; i++)
        if (execute(&only_state().compextodo[i], text)) return true;
    return false;
}

void end_only() {
    if (!only_state().maxngtodo) return;
    if (switches().verbose)
        printf("\nRestriction %s%s removed.\n", reader_state().ngtodo[0].c_str(),
               only_state().maxngtodo > 1 ? ", etc." : "");
    else
        fputs("\nExiting \"only\".\n", stdout);
    for (int i = 0; i < only_state().maxngtodo; i++)
        free_compex(&only_state().compextodo[i]);
    reader_state().ngtodo.clear();
    only_state().maxngtodo = 0;
    reader_state().emptyOnly = false;
}

void only_init() {}

} // namespace vonk
