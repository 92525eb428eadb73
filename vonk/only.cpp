// Restriction patterns, compiled once, matched against group names.
#include "only.h"

#include "common.h"
#include "final.h"
#include "ngsrch.h"
#include "sw.h"

#include <cstdio>

namespace vonk {

int maxngtodo = 0;
static COMPEX compextodo[512];

void only_setngtodo(const char* pattern) {
    if (!*pattern || maxngtodo >= 512) return;
    COMPEX* c = &compextodo[maxngtodo];
    init_compex(c);
    if (const char* err = ng_comp(c, pattern, true, true)) {
        printf("\n%s\n", err);
        finalize(1);
    }
    reader_state().ngtodo.emplace_back(pattern);
    maxngtodo++;
}

bool inlist(const char* text) {
    if (!maxngtodo) return true;
    for (int i = 0; i < maxngtodo; i++)
        if (execute(&compextodo[i], text)) return true;
    return false;
}

void end_only() {
    if (!maxngtodo) return;
    if (switches().verbose)
        printf("\nRestriction %s%s removed.\n", reader_state().ngtodo[0].c_str(),
               maxngtodo > 1 ? ", etc." : "");
    else
        fputs("\nExiting \"only\".\n", stdout);
    for (int i = 0; i < maxngtodo; i++)
        free_compex(&compextodo[i]);
    reader_state().ngtodo.clear();
    maxngtodo = 0;
    reader_state().emptyOnly = false;
}

void only_init() {}

} // namespace vonk
