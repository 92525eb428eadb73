// Matching a word against a list of words by exact text or unique prefix.
#pragma once

#include <cstddef>

namespace install {

// Index of the match; -1 when nothing matches; -2 when the word is a prefix
// of more than one entry (even when they stand for the same value).
int argmatch(const char* word, const char* const* words, std::size_t count);

// Writes "program: invalid CONTEXT `WORD'" for -1, "ambiguous" otherwise.
void invalid_arg(const char* context, const char* word, int problem);

} // namespace install
