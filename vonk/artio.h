// Access to the open article: opening its body on the server, reading it
// line by line with quoted-printable joined, and the MIME decisions.
#pragma once

#include "common.h"

#include <cstdio>

namespace vonk {

extern art_num openart;   // the article whose body is in the article file (0 none)
extern bool artopen_full; // fetch the whole article, not only its body
extern char art_encoding; // 'p' plain, 'q' quoted-printable

FILE* artopen(art_num n);
void artclose();
char* readart(char* buffer, int size);

bool nontext(const char* value);
bool notplain(const char* type);
bool nonprint(const char* value);

} // namespace vonk
