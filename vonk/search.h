// The reader's own regular expressions: patterns are compiled into a small
// byte program and matched by a backtracking interpreter.
#pragma once

namespace vonk {

struct COMPEX {
    char* code = nullptr;
    int code_size = 0;
    char* alt_start[10] = {};
    char* group_start[10] = {};
    char* group_end[10] = {};
    char* subject_copy = nullptr;
    signed char group_count = 0;
    char fold = 0;
    char has_ref = 0; // the program holds a back reference
};
using compex = COMPEX;

void init_compex(COMPEX* c);
void free_compex(COMPEX* c);
const char* compile(COMPEX* c, const char* pattern, bool regex, bool fold);
char* execute(COMPEX* c, const char* text);
char* getbracket(COMPEX* c, int n);
void case_fold(bool on);
void search_init();

} // namespace vonk
