// Access to the open article: opening its body on the server, reading it
// line by line with quoted-printable joined, and the MIME decisions.
#pragma once

#include "common.h"

#include <cstdio>

namespace vonk {

// The open article.  A fresh one is no article open.
struct ArticleFileState {
    art_num openart = 0;       // the article whose body is in the article file (0 none)
    bool artopen_full = false; // fetch the whole article, not only its body
    char art_encoding = 'p';   // 'p' plain, 'q' quoted-printable
};
ArticleFileState& article_file_state();

FILE* artopen(art_num n);
void artclose();
char* readart(char* buffer, int size);

bool nontext(const char* value);
bool notplain(const char* type);
bool nonprint(const char* value);

} // namespace vonk
